#include "platform/graphics/recording_dc.h"

namespace kuv {

namespace {

const char* RecordedPenStyle(TPenStyle style) {
  switch (style) {
    case TPenStyle::psSolid: return "solid";
    case TPenStyle::psDot: return "dot";
    case TPenStyle::psClear: return "clear";
  }
  return "";
}

std::string RecordedColor(TColor color) { return std::to_string(color); }

std::string RecordedBrush(const TBrushState& brush) { return brush.Clear ? "clear" : RecordedColor(brush.Color); }

}  // namespace

void TRecordingDC::Record(std::string line) { calls_.push_back(std::move(line)); }

std::string TRecordingDC::Shown(const TRect& rect) const {
  TRect r = rect.Offset(State().Origin.X, State().Origin.Y);
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

std::string TRecordingDC::Shown(TPoint point) const {
  return std::to_string(point.X + State().Origin.X) + "," + std::to_string(point.Y + State().Origin.Y);
}

TDeviceContext* TRecordingDC::Tee() {
  if (tee_) tee_->State() = State();
  return tee_;
}

void TRecordingDC::FillRect(const TRect& rect) {
  Record("FillRect " + Shown(rect) + " brush=" + RecordedBrush(State().Brush));
  if (auto* tee = Tee()) tee->FillRect(rect);
}

void TRecordingDC::Rectangle(const TRect& rect) {
  const TPenState& pen = State().Pen;
  Record("Rectangle " + Shown(rect) + " brush=" + RecordedBrush(State().Brush) + " pen=" + RecordedColor(pen.Color) + "," +
         std::to_string(pen.Width) + "," + RecordedPenStyle(pen.Style));
  if (auto* tee = Tee()) tee->Rectangle(rect);
}

void TRecordingDC::Line(TPoint from, TPoint to) {
  const TPenState& pen = State().Pen;
  Record("Line " + Shown(from) + " " + Shown(to) + " pen=" + RecordedColor(pen.Color) + "," + std::to_string(pen.Width) +
         "," + RecordedPenStyle(pen.Style));
  if (auto* tee = Tee()) tee->Line(from, to);
}

void TRecordingDC::SetPixel(int x, int y, TColor color) {
  Record("SetPixel " + Shown(TPoint{x, y}) + " " + RecordedColor(color));
  if (auto* tee = Tee()) tee->SetPixel(x, y, color);
}

TColor TRecordingDC::GetPixel(int x, int y) {
  auto* tee = Tee();
  return tee ? tee->GetPixel(x, y) : clNone;
}

void TRecordingDC::TextOut(int x, int y, const std::string& text) {
  Record("TextOut " + Shown(TPoint{x, y}) + " \"" + text + "\" color=" + RecordedColor(State().TextColor) + " font=" +
         State().Font.Name + "," + std::to_string(State().Font.Points));
  if (auto* tee = Tee()) tee->TextOut(x, y, text);
}

TPoint TRecordingDC::TextExtent(const std::string& text) { return {int(text.size()) * kCharWidth, kLineHeight}; }

void TRecordingDC::GradientFill(const TRect& rect, TColor color1, TColor color2, bool horizontal) {
  Record("GradientFill " + Shown(rect) + " " + RecordedColor(color1) + " " + RecordedColor(color2) +
         (horizontal ? " horizontal" : " vertical"));
  if (auto* tee = Tee()) tee->GradientFill(rect, color1, color2, horizontal);
}

void TRecordingDC::CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) {
  Record("CopyRect " + std::to_string(sourceRect.Left) + "," + std::to_string(sourceRect.Top) + "," +
         std::to_string(sourceRect.Right) + "," + std::to_string(sourceRect.Bottom) + " to " + Shown(dest));
  if (auto* tee = Tee()) tee->CopyRect(source, sourceRect, dest);
}

}  // namespace kuv
