#include "platform/graphics/frame_control.h"

namespace kuv {

void DrawComboButton(TCanvas& canvas, const TRect& rect, bool pushed, bool inactive) {
  canvas.Brush = {clBtnFace, TBrushStyle::bsSolid};
  canvas.FillRect(rect);
  // Light top-left and dark bottom-right edges, swapped while pushed.
  TColor light = pushed ? clBtnShadow : clBtnHighlight, dark = pushed ? clBtnHighlight : clBtnShadow;
  canvas.Pen.Color = light;
  canvas.MoveTo(rect.Left, rect.Bottom - 1);
  canvas.LineTo(rect.Left, rect.Top);
  canvas.LineTo(rect.Right - 1, rect.Top);
  canvas.Pen.Color = dark;
  canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
  canvas.LineTo(rect.Left, rect.Bottom - 1);
  // A 7 x 4 arrow in the middle, one pixel down and right while pushed.
  int32_t shift = pushed ? 1 : 0;
  int32_t cx = (rect.Left + rect.Right) / 2 + shift, cy = (rect.Top + rect.Bottom) / 2 + shift;
  TColor arrow = inactive ? clGrayText : clBtnText;
  canvas.Pen.Color = arrow;
  canvas.Brush = {arrow, TBrushStyle::bsSolid};
  canvas.Polygon({{cx - 3, cy - 2}, {cx + 3, cy - 2}, {cx, cy + 1}});
}

}  // namespace kuv
