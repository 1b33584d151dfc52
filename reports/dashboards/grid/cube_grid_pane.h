#pragma once
// TCubeGridPane: a windowless pane of the cube grid that keeps field
// buttons in areas (the header panes, the legend). Its areas call back here
// when their columns change, to initialise a column and to size one. A
// button is dragged out of a pane to another (or the same) pane, which
// takes the field; a release on a button's arrow opens its member filter.
#include <algorithm>
#include <memory>
#include <vector>

#include "client/ui/drag_manager.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/image_list.h"
#include "reports/dashboards/grid/axis_area.h"
#include "reports/dashboards/grid/cube_grid_drag_source.h"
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

class TkuvCubeGrid;
class TfrmCubeGridController;

class TCubeGridPane : public TScrollableGraphicControl, public ICubeGridDragSource {
 public:
  // Pixels left of a button's marker zone whose release opens the member filter.
  static constexpr int32_t kDropZone = 16;

  explicit TCubeGridPane(TkuvCubeGrid& grid);
  ~TCubeGridPane() override;

  // A control's interfaces live as long as the control: no count.
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TCubeGridPane, ICubeGridDragSource>(this, iid, obj);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  // ICubeGridDragSource
  void GetDraggedFieldName(std::string& name) override;
  void RemoveDraggedColumn() override;
  void DroppedOn(TControl*) override {}

  TkuvCubeGrid& Grid() const { return *grid_; }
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
  // Pixels at the right of a button that belong to something else than its arrow.
  virtual int32_t DropButtonWidth(const TCubeGridAxisColumn&) const { return 0; }
  // The button as the drag picture shows it: its caption and a frame.
  virtual void PaintColumn(TCanvas& canvas, const TCubeGridAxisColumn& column, const TRect& rect);

  // Opens the member filter under the column's drop-down arrow.
  void ShowColumnFilter(TCubeGridAxisColumn& column);
  TCubeGridAxisColumn* FilterColumn() const { return filter_column_; }
  TfrmCubeGridController* FilterForm() const { return filter_form_; }

  // The column pressed for dragging (-1, nullptr: none) and its picture,
  // until the drag starts and takes the picture.
  int32_t DragIndex() const { return drag_index_; }
  TCubeGridAxisArea* DragArea() const { return drag_area_; }
  TCustomImageList* DragImages() const { return drag_images_.get(); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCubeGridPane");
    TScrollableGraphicControl::AddClassNames(names);
  }
  // With the grid's option bit 0, a press on a button (not on its arrow)
  // arms a drag of its field.
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  // Ends a drag; otherwise a release on a field button's arrow opens its filter.
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void WndProc(TMessage& message) override;
  // A field of source (pane, when the source is one) dropped at (x, y); a
  // pane takes none unless it says where they go.
  virtual void DropFrom(ICubeGridDragSource&, TCubeGridPane*, int32_t, int32_t) {}

  TkuvCubeGrid* grid_;

 private:
  // The button under the point, its rectangle moved by the scroll positions.
  TCubeGridAxisColumn* ColumnAt(int32_t x, int32_t y, TCubeGridAxisArea*& area, int& index) const;
  TRect Shifted(const TRect& rect) const;
  std::unique_ptr<TCustomImageList> PaintDragImage(const TCubeGridAxisColumn& column, const TRect& rect);

  int32_t drag_index_ = -1;
  TCubeGridAxisArea* drag_area_ = nullptr;
  std::unique_ptr<TCustomImageList> drag_images_;
  TDragManager drag_;
  TCubeGridAxisColumn* filter_column_ = nullptr;
  TfrmCubeGridController* filter_form_ = nullptr;
};

}  // namespace kuv
