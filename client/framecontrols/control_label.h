#pragma once
// TControlLabel: the caption of a field in a method frame, cut with an
// ellipsis where it does not fit and never taking "&" as a prefix.
#include "client/framecontrols/custom_label.h"

namespace kuv {

class TControlLabel : public TLabel {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TControlLabel");
    TLabel::AddClassNames(names);
  }
  void Paint() override;
};

}  // namespace kuv
