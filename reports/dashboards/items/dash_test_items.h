#pragma once
// A test item kind: a dashboard item that offers a fixed context (sections
// of name and value pairs) and can be switched inactive, and the dashboard
// tree the tests build around it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reports/dashboards/items/custom_dash_panel.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/string_list_adapter.h"

namespace kuv::Reports::Testing {

using TTestPairs = std::vector<std::pair<std::string, Variant>>;

// A section of any values (the adapters of the system give texts or rows).
class TTestSection final : public TInterfacedObject, public IMDContextValues {
 public:
  explicit TTestSection(TTestPairs pairs) : pairs_(std::move(pairs)) {}
  KUV_INTERFACED(TTestSection, IMDContextValues)
  int32_t Count() override { return static_cast<int32_t>(pairs_.size()); }
  std::string GetName(int32_t index) override { return pairs_.at(static_cast<size_t>(index)).first; }
  Variant GetValue(int32_t index) override { return pairs_.at(static_cast<size_t>(index)).second; }

 private:
  TTestPairs pairs_;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TTestContextItem : public TMDOCustomDashPanel, public IMDContextFilter {
 public:
  explicit TTestContextItem(TComponent* owner) : TMDOCustomDashPanel(owner) {}
  int32_t QueryInterface(const TGUID& iid, void** obj) override { return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE; }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (offersContext_ && QueryFor<TTestContextItem, IMDContextFilter>(this, iid, obj) == S_OK) return true;
    return TMDOCustomDashPanel::GetInterface(iid, obj);
  }
  bool AcceptsContextFrom(TControl* control) override {
    return !(refusesOwnDashboard_ && control == FindDashboard(this));
  }

  int32_t Count() override { return static_cast<int32_t>(sections_.size()); }
  IntfPtr<IMDContextValues> Get(int32_t index) override {
    return IntfPtr<IMDContextValues>(new TTestSection(sections_.at(static_cast<size_t>(index))));
  }
  bool IsActive() override { return active_; }

  void AddSection(TTestPairs pairs) { sections_.push_back(std::move(pairs)); }
  void SetActive(bool active) { active_ = active; }
  void SetOffersContext(bool offers) { offersContext_ = offers; }
  // As a dashboard header does.
  void SetRefusesOwnDashboard(bool refuses) { refusesOwnDashboard_ = refuses; }

 private:
  static TMDODashboard* FindDashboard(TControl* control);
  std::vector<TTestPairs> sections_;
  bool active_ = true;
  bool offersContext_ = true;
  bool refusesOwnDashboard_ = false;
};
#pragma GCC diagnostic pop

// A dashboard offering a fixed context of its own in place of its headers'.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TTestContextDashboard : public TMDODashboard {
 public:
  int32_t Count() override { return Pairs.empty() ? 0 : 1; }
  IntfPtr<IMDContextValues> Get(int32_t) override { return IntfPtr<IMDContextValues>(new TMDStringListAdapter(Pairs)); }
  bool IsActive() override { return true; }
  TMDStringListAdapter::TPairs Pairs;
};
#pragma GCC diagnostic pop

inline TMDODashboard* TTestContextItem::FindDashboard(TControl* control) {
  for (TControl* c = control ? control->Parent() : nullptr; c; c = c->Parent())
    if (auto* dashboard = dynamic_cast<TMDODashboard*>(c)) return dashboard;
  return nullptr;
}

// An item of kind T owned and parented by parent.
template <class T>
T* AddItem(TMDODashboard& dashboard, TWinControl& parent, const std::string& name) {
  T* item = dashboard.Own(std::make_unique<T>(&dashboard));
  item->SetName(name);
  item->SetParent(&parent);
  return item;
}

}  // namespace kuv::Reports::Testing
