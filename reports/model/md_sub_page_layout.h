#pragma once
// Sub-pages: pages placed as items in a body-table cell of another page
// ("base.page"), with no paper and no margins of their own. Items of a
// sub-page are named only when neither the sub-page nor a page it lies in
// has another component of that name (ValidateItemName).
#include "reports/model/md_page_item_factory.h"
#include "reports/model/md_page_layout.h"

namespace kuv::Reports {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"  // as TMDPageLayout
class TMDSubPageLayout : public TMDPageLayout {
 public:
  TMDSubPageLayout() = default;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDSubPageLayout");
    TMDPageLayout::AddClassNames(names);
  }
};
#pragma GCC diagnostic pop

// "base.page": a sub-page owned by and parented to the page control.
class TMDPageFactory : public TMDPageItemFactory {
 public:
  std::string GetGroupName() const override { return "mda.report"; }
  uint8_t GetKind() const override { return ikPage; }
  std::string GetElementName() const override { return "base.page"; }
  std::string GetCaption() const override;
  IntfPtr<IMDPageItem> CreateItem(TComponent& page) override;
};

}  // namespace kuv::Reports
