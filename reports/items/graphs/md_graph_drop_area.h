#pragma once
// TMDGraphDropArea: a drop area of a chart's list in the designer, laid
// over the chart; dropped items are checked against the chart page's universe.
#include "reports/model/md_drop_area.h"

namespace kuv::Reports {

class TMDGraphDropArea : public TMDDropArea {
 public:
  MDModel::TMDUniverse* GetUniverse() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDGraphDropArea");
    TMDDropArea::AddClassNames(names);
  }
};

}  // namespace kuv::Reports
