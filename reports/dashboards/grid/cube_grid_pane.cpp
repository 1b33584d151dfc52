/*
 * Turns mouse input on field buttons into either a drag or an open member filter, and takes drags
 * that arrive from elsewhere. MouseDown records the pressed area and index, paints the picture and
 * arms the drag manager; the start message then takes the picture, and a drop message leads to
 * DropFrom, which derived panes fill in. The recorded area and index answer GetDraggedFieldName,
 * so they must last until the drag has ended. Column bounds are unscrolled, and Shifted converts
 * them before they are compared with the mouse.
 */
#include "reports/dashboards/grid/cube_grid_pane.h"

#include <algorithm>

#include "client/ui/draw_helpers.h"
#include "platform/graphics/cairo_dc.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/cube_grid_controller_form.h"

namespace kuv {

namespace {

// The colour a drag picture leaves see-through where the button paints nothing.
constexpr TColor kDragMaskColour = RGB(255, 0, 255);

// The drop-down arrow's zone: the 16 pixels left of what belongs to the marker.
bool InDropZone(const TRect& r, int32_t dropButtonWidth, int32_t x) {
  // With a right edge of 200 and no marker the zone is 184 to 199; a marker of 10 pixels moves it
  // to 174 to 189.
  const int32_t right = r.Right - dropButtonWidth;
  return x >= right - TCubeGridPane::kDropZone && x < right;
}

}  // namespace

TPaneDropPlace ColumnDropPlace(const std::vector<std::unique_ptr<TCubeGridAxisArea>>& areas, int32_t x, int32_t y) {
  TPaneDropPlace place;
  for (const auto& area : areas) {
    TAreaHit hit;
    if (!area->ColumnAt(x, y, hit)) continue;
    const TRect& b = area->Columns(hit.Index).Bounds;
    const int32_t dx = x - b.Left;
    place.Area = area.get();
    if (area->IsMeasure(hit.Index)) {
      // On a button 90 pixels wide, an offset of 20 gives 0 (before), 40 gives 1 (merge) and 70
      // gives 2 (after). The lower limit of 1 avoids a division by zero.
      const int third = dx * 3 / std::max(b.Width(), 1);
      place.Position = hit.Index + (third >= 2 ? 1 : 0);
      place.Merge = third == 1;
    } else {
      place.Position = hit.Index + (dx * 2 >= b.Width() ? 1 : 0);
    }
    return place;
  }
  int holders = 0;
  for (const auto& area : areas)
    if (PointInRect(area->Bounds, x, y)) {
      place.Area = area.get();
      ++holders;
    }
  // Where areas overlap, the choice would be ambiguous, so none is taken.
  if (holders != 1) place.Area = nullptr;
  return place;
}

TCubeGridPane::TCubeGridPane(TkuvCubeGrid& grid) : grid_(&grid) {}

TCubeGridPane::~TCubeGridPane() {
  Destroying();
  drag_.CancelDrag();
  // The grid owns the form, which may outlive this pane, and its handler captures this pane, so it
  // is detached here.
  if (filter_form_) filter_form_->OnFormDestroy = nullptr;
}

void TCubeGridPane::GetDraggedFieldName(std::string& name) {
  name.clear();
  // The index is checked again because the area's columns may have changed since the press. An
  // empty name means that nothing is dragged.
  if (drag_area_ && drag_index_ >= 0 && drag_index_ < drag_area_->Count())
    name = drag_area_->Columns(drag_index_).FieldName;
}

void TCubeGridPane::RemoveDraggedColumn() {
  std::string name;
  GetDraggedFieldName(name);
  if (name.empty()) return;
  // Kept as a reference because the member is cleared before AreaChanged runs, which must come
  // last to see the area without the column.
  TCubeGridAxisArea& area = *drag_area_;
  grid_->MoveField(name, &area, false, -1, drag_index_, nullptr);
  drag_index_ = -1;
  drag_area_ = nullptr;
  AreaChanged(area);
}

void TCubeGridPane::PaintColumn(TCanvas& canvas, const TCubeGridAxisColumn& column, const TRect& rect) {
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, column.Caption());
  canvas.Brush.Style = TBrushStyle::bsSolid;
  // The frame is a darker shade of the caller's brush colour, which is put back afterwards; the
  // style is left solid.
  const TColor brush = canvas.Brush.Color;
  canvas.Brush.Color = DarkenColor(brush, 50);
  canvas.FrameRect(rect);
  canvas.Brush.Color = brush;
}

TRect TCubeGridPane::Shifted(const TRect& rect) const {
  return rect.Offset(-HorzBar().Position(), -VertBar().Position());
}

TCubeGridAxisColumn* TCubeGridPane::ColumnAt(int32_t x, int32_t y, TCubeGridAxisArea*& area, int& index) const {
  for (const auto& held : AreaList())
    for (int i = 0; i < held->Count(); ++i)
      if (PointInRect(Shifted(held->Columns(i).Bounds), x, y)) {
        area = held.get();
        index = i;
        return &held->Columns(i);
      }
  return nullptr;
}

std::unique_ptr<TCustomImageList> TCubeGridPane::PaintDragImage(const TCubeGridAxisColumn& column, const TRect& rect) {
  // At least one pixel each way, so an empty button still gives a valid picture.
  const int32_t w = std::max(rect.Width(), 1), h = std::max(rect.Height(), 1);
  TCairoDC picture(w, h);
  TCanvas canvas(&picture);
  canvas.Brush.Color = kDragMaskColour;
  canvas.FillRect({0, 0, w, h});
  canvas.Font = grid_->Font();
  PaintColumn(canvas, column, {0, 0, w, h});
  auto images = std::make_unique<TCustomImageList>();
  images->SetSize(w, h);
  images->AddMasked(picture, {0, 0, w, h}, kDragMaskColour);
  return images;
}

void TCubeGridPane::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TScrollableGraphicControl::MouseDown(button, shift, x, y);
  drag_.CancelDrag();
  if (!(grid_->Options() & 1)) return;
  // Forgets the previous press first, so a press that misses the buttons leaves no field to drag.
  drag_index_ = -1;
  drag_area_ = nullptr;
  drag_images_.reset();
  TCubeGridAxisArea* area = nullptr;
  int index = -1;
  TCubeGridAxisColumn* column = ColumnAt(x, y, area, index);
  if (!column) return;
  const TRect shown = Shifted(column->Bounds);
  // A press on the arrow arms nothing, which leaves the release free to open the filter.
  if (InDropZone(shown, DropButtonWidth(*column), x)) return;
  drag_images_ = PaintDragImage(*column, shown);
  drag_index_ = index;
  drag_area_ = area;
  drag_.BeginDrag(this, shown, x, y);
}

void TCubeGridPane::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TScrollableGraphicControl::MouseMove(shift, x, y);
  drag_.DragMove(this, x, y);
}

void TCubeGridPane::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TScrollableGraphicControl::MouseUp(button, shift, x, y);
  if (drag_.Dragging()) {
    // Must come before the fields are cleared, since a drop asks this pane for the dragged field's
    // name.
    drag_.EndDrag(this, x, y);
    drag_index_ = -1;
    drag_area_ = nullptr;
    return;
  }
  drag_.CancelDrag();
  TCubeGridAxisArea* area = nullptr;
  int index = -1;
  TCubeGridAxisColumn* column = ColumnAt(x, y, area, index);
  // Only the point of release is tested, not where the press was. Measures have no member filter.
  if (column && !area->IsMeasure(index) && InDropZone(Shifted(column->Bounds), DropButtonWidth(*column), x))
    ShowColumnFilter(*column);
}

void TCubeGridPane::WndProc(TMessage& message) {
  if (message.Msg != CM_DRAG) return TScrollableGraphicControl::WndProc(message);
  auto& rec = *reinterpret_cast<TDragRec*>(message.LParam);
  if (rec.Message == TDragMessage::dmStartDrag) {
    // The record takes over the picture, so DragImages answers nullptr from here on.
    rec.Images = std::move(drag_images_);
    return;
  }
  ICubeGridDragSource* source = nullptr;
  if (!rec.Source || !rec.Source->GetInterface(ICubeGridDragSource::IID, reinterpret_cast<void**>(&source))) {
    rec.Accept = false;
    return;
  }
  // Takes over the reference that GetInterface handed out, so it is released on leaving.
  const IntfPtr<ICubeGridDragSource> held = IntfPtr<ICubeGridDragSource>::Attach(source);
  if (rec.Message == TDragMessage::dmDragDrop)
    DropFrom(*source, dynamic_cast<TCubeGridPane*>(rec.Source), rec.Pos.X, rec.Pos.Y);
}

void TCubeGridPane::ShowColumnFilter(TCubeGridAxisColumn& column) {
  filter_column_ = &column;
  filter_form_ = grid_->Own(std::make_unique<TfrmCubeGridController>(*grid_));
  // Clears both pointers when the form goes, so that FilterForm and FilterColumn never point to a
  // form that is gone.
  filter_form_->OnFormDestroy = [this] {
    filter_column_ = nullptr;
    filter_form_ = nullptr;
    Invalidate();
  };
  const TRect b = Shifted(column.Bounds);
  // The pane has no window, so its own position in the grid is added before converting: a pane at
  // left 10 and a button ending at 110 give 113 in the grid.
  const TPoint at = grid_->ClientToScreen({BoundsRect().Left + b.Right - 7, BoundsRect().Top + b.Bottom - 2});
  IntfPtr<ICubeGridDropDown> dropDown = Supports<ICubeGridDropDown>(filter_form_);
  dropDown->DropDown(at.X, at.Y, column);
}

void TCubeGridPane::SizeColumns() {
  // A pane that does not override AreaList has an empty list, and nothing happens.
  for (const auto& area : AreaList())
    for (int i = 0; i < area->Count(); ++i) area->Columns(i).UpdateSize();
}

}  // namespace kuv
