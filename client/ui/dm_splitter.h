#pragma once
// TdmSplitter: a splitter that shows the background owner's picture at its
// place instead of a flat colour.
#include "platform/controls/splitter.h"

namespace kuv {

class TdmSplitter : public TSplitter {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TdmSplitter");
    TSplitter::AddClassNames(names);
  }
  void Paint() override;
};

}  // namespace kuv
