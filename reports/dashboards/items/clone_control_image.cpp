/*
 * Turns a mouse position over a cell into a drop zone and paints that zone on top of the status
 * panel. SetTarget works out the zone and stores it with the cell and its bounds, and Paint reads
 * just these stored values, so a mouse move shows once SetTarget is called again. Both start from
 * DropMarkRect, which keeps the tested thirds and the drawn halves on the same rectangle.
 */
#include "reports/dashboards/items/clone_control_image.h"

#include "reports/dashboards/grid/gp_rect.h"

namespace kuv::Reports {

namespace {

constexpr TColor kTargetColor = RGB(235, 165, 111);
constexpr double kTargetPenWidth = 2;
constexpr int32_t kTargetInset = 2;
constexpr int32_t kMarkInset = 4;
constexpr int32_t kTriangle = 20;
constexpr int32_t kCornerStroke = 15;

TRect Inset(const TRect& rect, int32_t by) {
  return {rect.Left + by, rect.Top + by, rect.Right - by, rect.Bottom - by};
}

TRect MarkedPart(const TRect& mark, TDashDropZone zone) {
  // An odd width gives the extra pixel to the right half: 101 splits into 50 and 51.
  const int32_t middle = mark.Left + mark.Width() / 2;
  switch (zone) {
    case TDashDropZone::dzLeft: return {mark.Left, mark.Top, middle, mark.Bottom};
    case TDashDropZone::dzRight: return {middle, mark.Top, mark.Right, mark.Bottom};
    default: return mark;
  }
}

void DrawMark(TDeviceContext& dc, const TRect& r) {
  TPath triangle;
  triangle.MoveTo(r.Left + kTriangle, r.Top).LineTo(r.Left, r.Top).LineTo(r.Left, r.Top + kTriangle).Close();
  dc.FillPath(triangle, {clRed});
  TPath corners;
  corners.MoveTo(r.Right - kCornerStroke, r.Top).LineTo(r.Right, r.Top).LineTo(r.Right, r.Top + kCornerStroke);
  // A new MoveTo starts a separate figure, so the corners are not joined by lines.
  corners.MoveTo(r.Right, r.Bottom - kCornerStroke).LineTo(r.Right, r.Bottom).LineTo(r.Right - kCornerStroke, r.Bottom);
  corners.MoveTo(r.Left + kCornerStroke, r.Bottom).LineTo(r.Left, r.Bottom).LineTo(r.Left, r.Bottom - kCornerStroke);
  dc.StrokePath(corners, clRed, 255, kTargetPenWidth);
}

}  // namespace

TRect DropMarkRect(const TRect& cellBounds) { return Inset(cellBounds, kTargetInset + kMarkInset); }

TDashDropZone DropZoneAt(const TRect& markRect, bool occupied, int32_t x) {
  if (!occupied) return TDashDropZone::dzCentre;
  // Rounded down, so the centre gets the remainder: at width 100 the offsets 33 to 66 are centre.
  const int32_t third = markRect.Width() / 3;
  if (x < markRect.Left + third) return TDashDropZone::dzLeft;
  if (x > markRect.Left + 2 * third) return TDashDropZone::dzRight;
  return TDashDropZone::dzCentre;
}

TMDOCloneControlImage::TMDOCloneControlImage(TWinControl* page)
    : TStatusPanel(page, false, true, false, true, false) {}

void TMDOCloneControlImage::SetTarget(IMDBodyCol* cell, const TRect& bounds, TPoint mouse) {
  target_ = cell;
  bounds_ = bounds;
  zone_ = cell ? DropZoneAt(DropMarkRect(bounds), static_cast<bool>(cell->GetItem()), mouse.X)
               : TDashDropZone::dzCentre;
  Invalidate();
}

void TMDOCloneControlImage::Paint() {
  TStatusPanel::Paint();
  if (!target_) return;
  TDeviceContext& dc = *Canvas().Handle();
  dc.StrokePath(RectPath(Inset(bounds_, kTargetInset)), kTargetColor, 255, kTargetPenWidth);
  DrawMark(dc, MarkedPart(DropMarkRect(bounds_), zone_));
}

}  // namespace kuv::Reports
