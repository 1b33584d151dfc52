#pragma once
// TMDTableDropArea: a drop area owned by a table (the sparkline areas of
// its cells): dropped items are checked against the table's universe; it
// paints a silver frame and its chips, its caption being drawn by its parent.
#include "reports/model/md_drop_area.h"

namespace kuv::Reports {

class TMDTableLayout;

class TMDTableDropArea : public TMDDropArea {
 public:
  explicit TMDTableDropArea(TMDTableLayout& table) : fTable(table) {}
  MDModel::TMDUniverse* GetUniverse() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDTableDropArea");
    TMDDropArea::AddClassNames(names);
  }
  void Paint() override;

 private:
  TMDTableLayout& fTable;
};

}  // namespace kuv::Reports
