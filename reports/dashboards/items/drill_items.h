#pragma once
// Drills: dashboards that an item's "drill" action opens in a modal window
// over the clicked item's current row.
//
// TMDODashDrillItemList: drills found by exact (case-sensitive) name.
// TMDODashPopupItems: the drills of one dashboard, read from its "drills"
//   element; a name read twice keeps the first drill.
// TMDODashDrillItem: one drill dashboard. It counts its own references and
//   keeps a copy of its element until first needed (deferred loading).
//
// XML:
//   drills   one "drill" per drill
//   drill    attributes name, caption; child "bodytable"
#include <memory>
#include <string>
#include <vector>

#include "reports/dashboards/items/dashboard.h"


namespace kuv::Reports {

class TMDODashDrillItemList {
 public:
  virtual ~TMDODashDrillItemList() = default;
  int32_t Count() const { return static_cast<int32_t>(drills_.size()); }
  IntfPtr<IMDDrillContext> Get(int32_t index) const { return drills_.at(static_cast<size_t>(index)); }
  void Put(int32_t index, IMDDrillContext* drill) { drills_.at(static_cast<size_t>(index)) = drill; }
  void Add(IMDDrillContext* drill) { drills_.emplace_back(drill); }
  // nil when none.
  IntfPtr<IMDDrillContext> Find(const std::string& name) const;

 private:
  std::vector<IntfPtr<IMDDrillContext>> drills_;
};

class TMDODashPopupItems : public TMDODashDrillItemList {
 public:
  TMDODashPopupItems() = default;
  void SetUniverse(MDModel::TMDUniverse* universe) { universe_ = universe; }
  // Nothing for a nil element.
  void LoadFromXML(TXmlElement element);
  void SaveToXML(TXmlElement element);

 private:
  MDModel::TMDUniverse* universe_ = nullptr;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashDrillItem : public TMDODashboard, public IMDLogicalParent, public IMDDrillContext {
 public:
  TMDODashDrillItem();
  ~TMDODashDrillItem() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  // The first reference makes the count 1; the last release frees the drill.
  int32_t AddRef() override { return ++refCount_; }
  int32_t Release() override;
  bool GetInterface(const TGUID& iid, void** obj) override;

  // A drill reads its kept element before it prepares.
  void Prepare() override;

  // IMDLogicalParent
  TWinControl* GetLogicalParent() override { return logicalParent_; }
  void SetLogicalParent(TWinControl* control) override { logicalParent_ = control; }
  // IMDDrillContext
  std::string GetName() override { return Name(); }
  std::string GetCaption() override { return Caption(); }
  IntfPtr<IMDContextFilter> GetContextFilter() override { return contextFilter_; }
  void SetContextFilter(IMDContextFilter* filter) override { contextFilter_ = filter; }
  void SetParent(TWinControl* control) override { TControl::SetParent(control); }
  // Writes a "drill" child: name, caption and the body table only.
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override { TMDODashboard::LoadFromXML(element); }
  void DisableAutoRefresh() override { AutoRefresh = false; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashDrillItem");
    TMDODashboard::AddClassNames(names);
  }

 private:
  int32_t refCount_ = 0;
  TWinControl* logicalParent_ = nullptr;
  IntfPtr<IMDContextFilter> contextFilter_;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
