/*
 * Forwards drawing calls to the attached context after copying the canvas's pen, brush, font and
 * pen position into that context's state. Selected() does the copying and raises when no context
 * is attached. Because it runs for each forwarded call, a change to Pen, Brush or Font shows at
 * the next call and replaces what was set directly in those fields of the state. The pen position
 * is kept here and never read back from the context.
 */
#include "platform/graphics/canvas.h"

#include "platform/core/exception.h"

namespace kuv {

TDeviceContext& TCanvas::Selected() {
  if (!dc_) throw Exception("Canvas does not allow drawing");
  TDrawState& state = dc_->State();
  state.Pen = Pen;
  state.Brush = {Brush.Color, Brush.Style == TBrushStyle::bsClear};
  state.Font = Font;
  state.TextColor = Font.Color;
  state.BkColor = Brush.Color;
  state.BkMode = Brush.Style == TBrushStyle::bsClear ? TBkMode::bmTransparent : TBkMode::bmOpaque;
  state.PenPos = penPos_;
  return *dc_;
}

void TCanvas::LineTo(int x, int y) {
  Selected().LineTo(x, y);
  // The context started from the position Selected() gave it; its new position is not read back,
  // so the canvas records the end itself.
  penPos_ = {x, y};
}

void TCanvas::FillRect(const TRect& rect) { Selected().FillRect(rect); }

void TCanvas::FrameRect(const TRect& rect) {
  TDeviceContext& dc = Selected();
  // Tested after Selected(), so a canvas without a context raises even for an empty rect.
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // Right and Bottom are exclusive: for {0,0,5,4} the strips are row 0, row 3, column 0 and column
  // 4.
  dc.FillRect({rect.Left, rect.Top, rect.Right, rect.Top + 1});
  dc.FillRect({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom});
  dc.FillRect({rect.Left, rect.Top, rect.Left + 1, rect.Bottom});
  dc.FillRect({rect.Right - 1, rect.Top, rect.Right, rect.Bottom});
}

void TCanvas::Rectangle(const TRect& rect) { Selected().Rectangle(rect); }

void TCanvas::Polygon(const std::vector<TPoint>& points) { Selected().Polygon(points); }

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  // No points: nothing is raised without a context and the pen stays. A single point draws nothing
  // but still moves the pen there.
  if (points.empty()) return;
  TDeviceContext& dc = Selected();
  for (size_t i = 1; i < points.size(); ++i) dc.Line(points[i - 1], points[i]);
  penPos_ = points.back();
}

void TCanvas::Ellipse(const TRect& rect) { Selected().Ellipse(rect); }

void TCanvas::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) {
  Selected().RoundRect(rect, cornerWidth, cornerHeight);
}

TColor TCanvas::Pixel(int x, int y) { return Selected().GetPixel(x, y); }

void TCanvas::SetPixel(int x, int y, TColor color) { Selected().SetPixel(x, y, color); }

int TCanvas::TextAscent() { return Selected().TextAscent(); }

void TCanvas::TextOut(int x, int y, const std::string& text) {
  TDeviceContext& dc = Selected();
  dc.TextOut(x, y, text);
  penPos_ = {x + dc.TextExtent(text).X, y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  TDeviceContext& dc = Selected();
  dc.SaveDC();
  dc.IntersectClipRect(rect);
  // An opaque background covers the whole rect, not just the text's box; the clip set above ends
  // with RestoreDC.
  if (dc.State().BkMode == TBkMode::bmOpaque) dc.FillRect(rect);
  dc.TextOut(x, y, text);
  dc.RestoreDC();
}

int TCanvas::DrawText(const std::string& text, TRect& rect, uint32_t format) {
  return Selected().DrawText(text, rect, format);
}

TPoint TCanvas::TextExtent(const std::string& text) { return Selected().TextExtent(text); }

void TCanvas::CopyRect(const TRect& dest, TDeviceContext& source, const TRect& sourceRect) {
  Selected().StretchRect(source, sourceRect, dest);
}

void TCanvas::Draw(int x, int y, TDeviceContext& source, const TRect& sourceRect) {
  Selected().CopyRect(source, sourceRect, {x, y});
}

}  // namespace kuv
