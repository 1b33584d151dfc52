#include "platform/controls/scroll_bar_face.h"

#include <algorithm>

#include "platform/controls/win_control.h"
#include "platform/graphics/device_context.h"

namespace kuv {

namespace {

// The track: the classic look dithers the scroll-bar colour (212, 208, 200)
// with the highlight (white); one colour halfway between them sets the
// thumb, in the button face, apart the same way.
constexpr TColor kTrackColor = RGB(233, 231, 227);

// The arrow buttons are square, unless the bar is too short for two squares.
int32_t ButtonLength(const TRect& bar, bool vertical) {
  int32_t thickness = vertical ? bar.Width() : bar.Height();
  int32_t length = vertical ? bar.Height() : bar.Width();
  return std::min(thickness, length / 2);
}

}  // namespace

void DrawRaisedFace(TDeviceContext& dc, const TRect& r, bool pushed) {
  dc.State().Brush = {clBtnFace, false};
  dc.FillRect(r);
  dc.State().Pen = {pushed ? clBtnShadow : clBtnHighlight, 1, TPenStyle::psSolid};
  dc.Line({r.Left, r.Bottom - 1}, {r.Left, r.Top});
  dc.Line({r.Left, r.Top}, {r.Right, r.Top});
  dc.State().Pen.Color = pushed ? clBtnHighlight : clBtnShadow;
  dc.Line({r.Right - 1, r.Top + 1}, {r.Right - 1, r.Bottom});
  dc.Line({r.Left + 1, r.Bottom - 1}, {r.Right, r.Bottom - 1});
}

void DrawArrowButton(TDeviceContext& dc, const TRect& r, int dx, int dy, bool pushed) {
  DrawRaisedFace(dc, r, pushed);
  const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  const int size = std::max(std::min(r.Width(), r.Height()) / 4, 1);
  // The tip, then the two corners of the base across the direction.
  TPoint tip{cx + dx * size, cy + dy * size};
  TPoint base{cx - dx * size, cy - dy * size};
  dc.State().Pen = {clBtnText, 1, TPenStyle::psSolid};
  dc.State().Brush = {clBtnText, false};
  dc.Polygon({tip, {base.X + dy * 2 * size, base.Y + dx * 2 * size}, {base.X - dy * 2 * size, base.Y - dx * 2 * size}});
}

TRect ScrollThumbRect(const TRect& bar, bool vertical, const TScrollBarFace& face) {
  const int32_t button = ButtonLength(bar, vertical);
  const int32_t start = (vertical ? bar.Top : bar.Left) + button;
  const int32_t track = (vertical ? bar.Height() : bar.Width()) - 2 * button;
  if (face.Range <= 0 || face.Page >= face.Range || track < kMinThumbLength) return {};
  const int32_t page = std::max(face.Page, 1);
  const int32_t length = std::max<int32_t>(int64_t(track) * page / face.Range, kMinThumbLength);
  const int32_t position = std::clamp(face.Position, 0, face.Range - page);
  const int32_t offset = int32_t(int64_t(track - length) * position / (face.Range - page));
  if (vertical) return {bar.Left, start + offset, bar.Right, start + offset + length};
  return {start + offset, bar.Top, start + offset + length, bar.Bottom};
}

void DrawScrollBar(TDeviceContext& dc, const TRect& bar, bool vertical, const TScrollBarFace& face) {
  if (bar.Width() <= 0 || bar.Height() <= 0) return;
  dc.SaveDC();
  const int32_t button = ButtonLength(bar, vertical);
  dc.State().Brush = {kTrackColor, false};
  dc.FillRect(bar);
  if (vertical) {
    DrawArrowButton(dc, {bar.Left, bar.Top, bar.Right, bar.Top + button}, 0, -1, false);
    DrawArrowButton(dc, {bar.Left, bar.Bottom - button, bar.Right, bar.Bottom}, 0, 1, false);
  } else {
    DrawArrowButton(dc, {bar.Left, bar.Top, bar.Left + button, bar.Bottom}, -1, 0, false);
    DrawArrowButton(dc, {bar.Right - button, bar.Top, bar.Right, bar.Bottom}, 1, 0, false);
  }
  TRect thumb = ScrollThumbRect(bar, vertical, face);
  if (!IsRectEmpty(thumb)) DrawRaisedFace(dc, thumb, false);
  dc.RestoreDC();
}

}  // namespace kuv
