#pragma once
// The factories of dashboard item kinds: each creates an item of its class
// with the page as owner, by the element name the item also writes as its
// type name. Dashboards, notebook pages and portal pages create their items
// through the page-item factory registry with them.
#include <memory>
#include <string>

#include "reports/dashboards/items/dash_walks.h"
#include "reports/model/md_page_item_factory.h"

namespace kuv::Reports {

struct TDashItemKind {
  const char* ElementName;
  const char* GroupName;
  const char* Caption;
  uint8_t Kind;
};

template <class T>
class TMDDashItemFactory final : public TMDPageItemFactory {
 public:
  explicit TMDDashItemFactory(const TDashItemKind& kind) : kind_(kind) {}
  std::string GetGroupName() const override { return kind_.GroupName; }
  uint8_t GetKind() const override { return kind_.Kind; }
  std::string GetElementName() const override { return kind_.ElementName; }
  std::string GetCaption() const override { return kind_.Caption; }
  IntfPtr<IMDPageItem> CreateItem(TComponent& page) override {
    T* item = page.Own(std::make_unique<T>(&page));
    // The page fits the item into its cell: aligned to the page's client
    // area, every realignment of the page would stretch it over the page.
    item->SetAlign(TAlign::alNone);
    item->SetParent(dynamic_cast<TWinControl*>(&page));
    return ComponentAs<IMDPageItem>(item);
  }

 private:
  TDashItemKind kind_;
};

// Registers the factory of T; the registry owns it.
template <class T>
void RegisterDashItemFactory(const TDashItemKind& kind) {
  RegisterPageItemFactory(std::make_unique<TMDDashItemFactory<T>>(kind));
}

}  // namespace kuv::Reports
