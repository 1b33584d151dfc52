#pragma once
// TCubeGridPane: a windowless pane of the cube grid that keeps field
// buttons in areas (the header panes, the legend). Its areas call back here
// when their columns change, to initialise a column and to size one.
#include "reports/dashboards/grid/scrollable_graphic_control.h"

namespace kuv {

class TCubeGridAxisArea;
class TCubeGridAxisColumn;

class TCubeGridPane : public TScrollableGraphicControl {
 public:
  // An area's columns or their sizes changed.
  virtual void AreaChanged(TCubeGridAxisArea&) {}
  // The first initialisation of a column of one of its areas.
  virtual void InitializeColumn(TCubeGridAxisColumn&) {}
  virtual void FitColumn(TCubeGridAxisColumn&) {}

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCubeGridPane");
    TScrollableGraphicControl::AddClassNames(names);
  }
};

}  // namespace kuv
