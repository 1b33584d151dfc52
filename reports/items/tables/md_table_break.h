#pragma once
// TMDTableBreak: a grouping level of a table: a column flow placed as a
// full-width row between the table's header rows and its data rows. The
// items dropped into it group the table's rows. It belongs to the table
// that is its parent (listed there once), is no data area of the page on
// its own, filters with the table's conditions and is deleted through the
// table. Its XML is the column flow's.
#include <string>

#include "reports/model/md_column_flow_layout.h"

namespace kuv::Reports {

class TMDTableLayout;

class TMDTableBreak : public TMDColumnFlowLayout {
 public:
  TMDTableBreak();
  ~TMDTableBreak() override;

  TMDTableLayout* Table() const { return table_; }
  // On at creation; a run's break choices switch breaks off. The page
  // dataset groups by the items of every break in force.
  bool InForce() const { return inForce_; }
  void SetInForce(bool value) { inForce_ = value; }

  void PageChanged(TMDPageLayout*) override {}
  TMDPageLayout* GetPage() override;
  void RemoveDataItem(const std::string& expression) override;
  std::string GetTypeCaption() override { return "quebra"; }
  void Delete() override;
  bool HasOwnQuery() override { return true; }
  IntfPtr<IMDPageItem> GetParentItem() override;
  MDModel::TMDConditionList* GetConditions() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDTableBreak");
    TMDColumnFlowLayout::AddClassNames(names);
  }
  void ParentChanged() override;
  void DoEnter() override;

 private:
  TMDTableLayout* table_ = nullptr;
  bool inForce_ = true;
};

}  // namespace kuv::Reports
