/*
 * Sizes a hint popup to its text, shows it at a point and closes it on a click. Show stores the
 * text and measures it before popping up; Paint later draws the stored text with the same font
 * inside the same margins.
 */
#include "client/framecontrols/html_hint_window.h"

#include "client/ui/html/draw_html_text.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/screen.h"

namespace kuv {

void THTMLHintWindow::Show(int x, int y, const std::string& text) {
  SetColor(clWhite);
  text_ = text;
  AdjustClientSize();
  SetAnchorRect({x, y, x + 1, y + 1});
  // Looked up at every Show, so the hint belongs to the window active now and goes when that one
  // is destroyed.
  SetParentWindow(GetActiveWindow());
  SetOpacity(255);
  Popup();
}

void THTMLHintWindow::AdjustClientSize() {
  TCairoDC measure(1, 1);
  TCanvas canvas(&measure);
  canvas.Font = Font();
  const int screenWidth = Screen().Width;
  TRect rect{0, 0, screenWidth - kScreenAllowance, 0};
  DrawHtmlText(canvas, text_, Font(), true, rect);
  // A text far wider than the screen wraps into many lines: it gets a fixed height.
  if (canvas.TextWidth(text_) > screenWidth) rect.Bottom = rect.Top + kLongTextHeight;
  // A text measured at 120 by 15 gives a body of 130 by 25; Paint takes the margins off again.
  SetWidth(rect.Width() + 2 * kMargin);
  SetHeight(rect.Height() + 2 * kMargin);
}

void THTMLHintWindow::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Font = Font();
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect rect{kMargin, kMargin, BodyWidth() - kMargin, BodyHeight() - kMargin};
  DrawHtmlText(canvas, text_, Font(), false, rect);
}

void THTMLHintWindow::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TDropShadow::MouseDown(button, shift, x, y);
  CloseUp();
}

}  // namespace kuv
