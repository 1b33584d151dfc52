#pragma once
// TMDFlowLayout: the record-like flow item of a page ("ficha"): a column
// flow whose height follows its content.
#include "reports/model/md_column_flow_layout.h"

namespace kuv::Reports {

class TMDFlowLayout : public TMDColumnFlowLayout {
 public:
  TMDFlowLayout() { SetAutoHeight(true); }
  ~TMDFlowLayout() override { Destroying(); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDFlowLayout");
    TMDColumnFlowLayout::AddClassNames(names);
  }
};

}  // namespace kuv::Reports
