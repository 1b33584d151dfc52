#pragma once
// TCubeGridPane: a windowless pane of the cube grid that keeps field
// buttons in areas (the header panes, the legend). Its areas call back here
// when their columns change, to initialise a column and to size one.
#include <algorithm>
#include <memory>
#include <vector>

#include "reports/dashboards/grid/axis_area.h"
#include "reports/dashboards/grid/scrollable_graphic_control.h"

namespace kuv {

inline bool PointInRect(const TRect& r, int32_t x, int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// Where a field dropped on a pane goes: the area (nullptr: none), the
// position in it (-1: the end) and whether a measure merges into the
// measure column there.
struct TPaneDropPlace {
  TCubeGridAxisArea* Area = nullptr;
  int Position = -1;
  bool Merge = false;
};

// The button under the point: a measure column takes thirds (before,
// merge, after), other buttons halves; off the buttons, the area that holds
// the point when exactly one does (position unset).
TPaneDropPlace ColumnDropPlace(const std::vector<std::unique_ptr<TCubeGridAxisArea>>& areas, int32_t x, int32_t y);

// Places an area's columns from origin, each (width, height) as extent
// gives; with wrap a column that would pass the area's right edge starts a
// new line, with fill the column takes the rest of the line. Answers the
// right and bottom reached.
template <class Extent>
TPoint LayoutArea(TCubeGridAxisArea& area, TPoint origin, bool fillWidth, bool wrap, int32_t rowHeight,
                  Extent extent) {
  TPoint reached;
  int32_t x = origin.X, y = origin.Y;
  for (int i = 0; i < area.Count(); ++i) {
    TCubeGridAxisColumn& column = area.Columns(i);
    int32_t w = extent(column).X;
    if (wrap && x + w > area.Bounds.Right && x > area.Bounds.Left) {
      y += rowHeight;
      x = area.Bounds.Left;
    }
    if (fillWidth) w = area.Bounds.Right - x;
    column.Bounds = {x, y, x + w, y + rowHeight};
    x = column.Bounds.Right;
    reached = {std::max(reached.X, column.Bounds.Right), std::max(reached.Y, y + rowHeight)};
  }
  return reached;
}

class TCubeGridPane : public TScrollableGraphicControl {
 public:
  // An area's columns or their sizes changed.
  virtual void AreaChanged(TCubeGridAxisArea&) {}
  // The first initialisation of a column of one of its areas.
  virtual void InitializeColumn(TCubeGridAxisColumn&) {}
  virtual void FitColumn(TCubeGridAxisColumn&) {}
  virtual const std::vector<std::unique_ptr<TCubeGridAxisArea>>& AreaList() const {
    static const std::vector<std::unique_ptr<TCubeGridAxisArea>> none;
    return none;
  }
  // Every column of every area fits itself to the pane again.
  void SizeColumns();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCubeGridPane");
    TScrollableGraphicControl::AddClassNames(names);
  }
};

}  // namespace kuv
