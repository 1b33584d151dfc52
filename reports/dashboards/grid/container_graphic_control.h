#pragma once
// TContainerGraphicControl: a windowless control that holds windowless
// children (not owned); moving, showing or hiding it places them again.
#include <vector>

#include "reports/dashboards/grid/parented_graphic_control.h"

namespace kuv {

class TContainerGraphicControl : public TParentedGraphicControl {
 public:
  const std::vector<TParentedGraphicControl*>& Children() const { return children_; }
  void UpdateBounds() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TContainerGraphicControl");
    TParentedGraphicControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;

 private:
  friend class TParentedGraphicControl;
  std::vector<TParentedGraphicControl*> children_;
};

}  // namespace kuv
