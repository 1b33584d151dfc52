/*
 * Measures and draws a hint's speech bubble. GetHeight and Paint inset the caption through the
 * same HintTextRect, so a label given the measured height at the same width wraps its text as it
 * was measured.
 */
#include "client/framecontrols/hint_label.h"

#include "client/ui/html/draw_html_text.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

namespace {

// Where the caption goes in a rectangle of the label.
TRect HintTextRect(const TRect& rect) { return {rect.Left + 3, rect.Top + 1, rect.Right - 3, rect.Bottom - 1}; }

}  // namespace

int THintLabel::GetHeight(const TRect& rect) {
  TRect text = HintTextRect({0, 0, rect.Width(), rect.Height()});
  const int top = text.Top;
  TCairoDC measure(1, 1);
  TCanvas canvas(&measure);
  DrawHtmlText(canvas, Caption(), Font(), true, text);
  // The 13 covers the 1-pixel insets above and below, the 10-pixel tail and one pixel more: a
  // caption 15 high needs 28.
  return text.Bottom - top + 13;
}

void THintLabel::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  const TRect body{client.Left, client.Top, client.Right, client.Bottom - kTailHeight};
  canvas.Brush = {clInfoBk, TBrushStyle::bsSolid};
  canvas.Pen.Color = clInfoBk;
  canvas.FillRect(body);
  const int left = body.Left, top = body.Top, right = body.Right - 1, bottom = body.Bottom - 1;
  const TPoint tip{left, bottom + kTailHeight};
  canvas.Polygon({{left, bottom}, tip, {left + kTailHeight, bottom}});
  canvas.Pen.Color = clBtnFace;
  // Drawn after the polygon, whose edges would cover it. It skips the side between body and tail,
  // so the two look joined.
  canvas.Polyline({tip, {left + kTailHeight, bottom}, {right - 2, bottom}, {right, bottom - 2}, {right, top + 2},
                   {right - 2, top}, {left + 2, top}, {left, top + 2}, tip});
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect text = HintTextRect(client);
  DrawHtmlText(canvas, Caption(), Font(), false, text);
}

}  // namespace kuv
