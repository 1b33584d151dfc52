/*
 * Writes each drawing call as one line of text and, when a tee is set, repeats the call there. A
 * drawing method first builds its line from the arguments and the current State(), with positions
 * on the target converted by ToSurface, and then passes the unconverted arguments to the tee.
 * Tee() copies the state across before each such call, so both contexts draw with the same pen,
 * brush and font. The small Recorded helpers fix the text format, so a change in one of them
 * changes the lines of many methods.
 */
#include "platform/graphics/recording_dc.h"

#include <cstdio>

namespace kuv {

namespace {

// The names are part of the recorded text; a value outside the enumerators gives an empty name.
const char* RecordedPenStyle(TPenStyle style) {
  switch (style) {
    case TPenStyle::psSolid: return "solid";
    case TPenStyle::psDot: return "dot";
    case TPenStyle::psClear: return "clear";
    case TPenStyle::psDash: return "dash";
    case TPenStyle::psDashDot: return "dashdot";
    case TPenStyle::psDashDotDot: return "dashdotdot";
  }
  return "";
}

std::string RecordedColor(TColor color) { return std::to_string(color); }

// A clear brush hides its colour, so two clear brushes of different colours record the same.
std::string RecordedBrush(const TBrushState& brush) { return brush.Clear ? "clear" : RecordedColor(brush.Color); }

// ",bold", ",italic", ",underline", ",strikeout" for each style the font has (nothing for plain text).
std::string RecordedStyle(const TFontState& font) {
  return std::string(font.Bold ? ",bold" : "") + (font.Italic ? ",italic" : "") + (font.Underline ? ",underline" : "") +
         (font.StrikeOut ? ",strikeout" : "");
}

// %g keeps six significant digits and drops trailing zeros: 10.0 gives 10, 0.5 gives 0.5 and
// 1234567 gives 1.23457e+06.
std::string RecordedNumber(double value) {
  char text[32];
  snprintf(text, sizeof text, "%g", value);
  return text;
}

// Writes the rectangle as it stands, without ToSurface. Copy and blend calls use it for the source
// rectangle, which belongs to the other context; Shown converts first and then comes here.
std::string RecordedSource(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

}  // namespace

void TRecordingDC::Record(std::string line) { calls_.push_back(std::move(line)); }

std::string TRecordingDC::Shown(const TRect& rect) const {
  return RecordedSource(ToSurface(rect));
}

std::string TRecordingDC::Shown(const TPath& path) const {
  std::string out;
  // x and y are the lambda's own copies, so converting them in place leaves the path untouched.
  auto point = [this](double x, double y) {
    ToSurface(x, y);
    return RecordedNumber(x) + "," + RecordedNumber(y);
  };
  for (const TPathElement& e : path.Elements()) {
    if (!out.empty()) out += ' ';
    switch (e.Kind) {
      case TPathElement::peMove: out += "M " + point(e.X, e.Y); break;
      case TPathElement::peLine: out += "L " + point(e.X, e.Y); break;
      case TPathElement::peClose: out += "Z"; break;
      case TPathElement::peArc:
        // The sweep's sign also separates it from the start angle: %g writes a minus itself, and
        // the plus is added for the rest. Start 0 with sweep 90 reads 0+90, start 90 with sweep
        // -45 reads 90-45. The radius is written as given.
        out += "A " + point(e.X, e.Y) + " r=" + RecordedNumber(e.Radius) + " " + RecordedNumber(e.Start) +
               (e.Sweep < 0 ? "" : "+") + RecordedNumber(e.Sweep);
        break;
      case TPathElement::peText: out += "T " + point(e.X, e.Y) + " \"" + e.Text + "\""; break;
      case TPathElement::peCurve: out += "C " + point(e.X1, e.Y1) + " " + point(e.X2, e.Y2) + " " + point(e.X, e.Y); break;
    }
  }
  return out;
}

// A geometric pen adds ",geometric" and its end and join: ",square,miter".
std::string TRecordingDC::BrushAndPen() const {
  const TPenState& pen = State().Pen;
  // Both tables are indexed by the enum's number, so their order must follow the enumerators, and
  // a new enumerator needs a new entry.
  static const char* const kCaps[] = {"round", "square", "flat"};
  static const char* const kJoins[] = {"round", "bevel", "miter"};
  std::string geometric = pen.Geometric ? std::string(",geometric,") + kCaps[int(pen.Cap)] + "," + kJoins[int(pen.Join)]
                                        : "";
  // The text starts with a space so that callers can append it directly, for example " brush=255
  // pen=0,1,solid".
  return " brush=" + RecordedBrush(State().Brush) + " pen=" + RecordedColor(pen.Color) + "," +
         std::to_string(pen.Width) + "," + RecordedPenStyle(pen.Style) + geometric;
}

std::string TRecordingDC::Shown(const TFontState& font) const {
  // Escapement and resolution are written only when they differ from 0 and 96, which keeps the
  // usual font text short.
  std::string turned = font.Escapement ? ",escapement=" + std::to_string(font.Escapement) : "";
  std::string resolution = font.PixelsPerInch != 96 ? ",ppi=" + std::to_string(font.PixelsPerInch) : "";
  return "font=" + font.Name + "," + std::to_string(font.Points) + RecordedStyle(font) + turned + resolution;
}

std::string TRecordingDC::Shown(TPoint point) const {
  TPoint p = ToSurface(point);
  return std::to_string(p.X) + "," + std::to_string(p.Y);
}

TDeviceContext* TRecordingDC::Tee() {
  // The whole state is overwritten on each call, so anything set directly on the tee's state is
  // lost at the next drawing call.
  if (tee_) tee_->State() = State();
  return tee_;
}

void TRecordingDC::FillRect(const TRect& rect) {
  Record("FillRect " + Shown(rect) + " brush=" + RecordedBrush(State().Brush));
  if (auto* tee = Tee()) tee->FillRect(rect);
}

void TRecordingDC::Rectangle(const TRect& rect) {
  Record("Rectangle " + Shown(rect) + BrushAndPen());
  if (auto* tee = Tee()) tee->Rectangle(rect);
}

// Records the pen alone, without the brush and without the geometric part that BrushAndPen adds.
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

// Reading leaves no line in the record. The answer comes from the tee, which has the pixels; this
// context keeps none.
TColor TRecordingDC::GetPixel(int x, int y) {
  auto* tee = Tee();
  return tee ? tee->GetPixel(x, y) : clNone;
}

void TRecordingDC::TextOut(int x, int y, const std::string& text) {
  Record("TextOut " + Shown(TPoint{x, y}) + " \"" + text + "\" color=" + RecordedColor(State().TextColor) + " " +
         Shown(State().Font));
  if (auto* tee = Tee()) tee->TextOut(x, y, text);
}

// Counts bytes, not characters: "abc" measures 18 by 13, and a letter that takes two bytes in
// UTF-8 counts as 12 pixels wide. The tee is not asked, so the measure is the same with or without
// one.
TPoint TRecordingDC::TextExtent(const std::string& text) { return {int(text.size()) * kCharWidth, kLineHeight}; }

void TRecordingDC::GradientFill(const TRect& rect, TColor color1, TColor color2, bool horizontal) {
  Record("GradientFill " + Shown(rect) + " " + RecordedColor(color1) + " " + RecordedColor(color2) +
         (horizontal ? " horizontal" : " vertical"));
  if (auto* tee = Tee()) tee->GradientFill(rect, color1, color2, horizontal);
}

void TRecordingDC::CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) {
  Record("CopyRect " + RecordedSource(sourceRect) + " to " + Shown(dest));
  if (auto* tee = Tee()) tee->CopyRect(source, sourceRect, dest);
}

void TRecordingDC::Polygon(const std::vector<TPoint>& points) {
  std::string shown;
  for (const TPoint& p : points) shown += Shown(p) + " ";
  // Each point already ends in a space, so substr(1) drops the one that BrushAndPen starts with.
  Record("Polygon " + shown + BrushAndPen().substr(1));
  if (auto* tee = Tee()) tee->Polygon(points);
}

void TRecordingDC::Ellipse(const TRect& rect) {
  Record("Ellipse " + Shown(rect) + BrushAndPen());
  if (auto* tee = Tee()) tee->Ellipse(rect);
}

void TRecordingDC::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) {
  Record("RoundRect " + Shown(rect) + " " + std::to_string(cornerWidth) + "," + std::to_string(cornerHeight) +
         BrushAndPen());
  if (auto* tee = Tee()) tee->RoundRect(rect, cornerWidth, cornerHeight);
}

void TRecordingDC::StretchRect(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect) {
  Record("StretchRect " + RecordedSource(sourceRect) + " to " + Shown(destRect));
  if (auto* tee = Tee()) tee->StretchRect(source, sourceRect, destRect);
}

void TRecordingDC::AlphaBlend(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, uint8_t alpha) {
  // to_string takes the 8-bit alpha as an int, so 128 is written as a number and not as a
  // character.
  Record("AlphaBlend " + RecordedSource(sourceRect) + " to " + Shown(destRect) + " alpha=" + std::to_string(alpha));
  if (auto* tee = Tee()) tee->AlphaBlend(source, sourceRect, destRect, alpha);
}

void TRecordingDC::FillPath(const TPath& path, const TPathBrush& brush) {
  std::string shownBrush = RecordedColor(brush.Color) + "," + std::to_string(brush.Alpha);
  // The second colour and the gradient's end points appear only for a gradient. The end points are
  // written as given, while the path's own points go through ToSurface.
  if (brush.Gradient)
    shownBrush += " to " + RecordedColor(brush.Color2) + "," + std::to_string(brush.Alpha2) + " from " +
                  RecordedNumber(brush.X1) + "," + RecordedNumber(brush.Y1) + " to " + RecordedNumber(brush.X2) + "," +
                  RecordedNumber(brush.Y2);
  Record("FillPath " + Shown(path) + " brush=" + shownBrush);
  if (auto* tee = Tee()) tee->FillPath(path, brush);
}

void TRecordingDC::StrokePath(const TPath& path, TColor color, uint8_t alpha, double width) {
  Record("StrokePath " + Shown(path) + " pen=" + RecordedColor(color) + "," + std::to_string(alpha) + "," +
         RecordedNumber(width));
  if (auto* tee = Tee()) tee->StrokePath(path, color, alpha, width);
}

}  // namespace kuv

namespace kuv {

// With neither fill nor stroke the call is still recorded, just without those two words.
void TRecordingDC::DrawPath(const TPath& path, bool fill, bool stroke) {
  Record("DrawPath " + Shown(path) + (fill ? " fill" : "") + (stroke ? " stroke" : "") + BrushAndPen());
  if (auto* tee = Tee()) tee->DrawPath(path, fill, stroke);
}

// A null clip or null advances leave their part out. Advances of 6, 6 and 7 add " dx=6,6,7", while
// an empty list still adds " dx=", so the two cases can be told apart in the record.
void TRecordingDC::ExtTextOut(int x, int y, const TRect* clip, const std::string& text,
                              const std::vector<int>* advances) {
  std::string shownClip = clip ? " clip=" + Shown(*clip) : "";
  std::string shownAdvances;
  if (advances) {
    shownAdvances = " dx=";
    for (size_t i = 0; i < advances->size(); ++i) shownAdvances += (i ? "," : "") + std::to_string((*advances)[i]);
  }
  Record("ExtTextOut " + Shown(TPoint{x, y}) + shownClip + " \"" + text + "\"" + shownAdvances +
         " color=" + RecordedColor(State().TextColor) + " " + Shown(State().Font));
  if (auto* tee = Tee()) tee->ExtTextOut(x, y, clip, text, advances);
}

// Shared by the three arc shapes, which differ in the record only by the leading word.
void TRecordingDC::RecordArc(const char* kind, const TRect& bounds, TPoint start, TPoint end) {
  Record(std::string(kind) + " " + Shown(bounds) + " " + Shown(start) + " " + Shown(end) + BrushAndPen());
}

void TRecordingDC::Arc(const TRect& bounds, TPoint start, TPoint end) {
  // While a path is open the call belongs to the base class: this method then writes no line and
  // does not touch the tee. Chord and Pie follow the same rule.
  if (PathOpen()) return TDeviceContext::Arc(bounds, start, end);
  RecordArc("Arc", bounds, start, end);
  if (auto* tee = Tee()) tee->Arc(bounds, start, end);
}

void TRecordingDC::Chord(const TRect& bounds, TPoint start, TPoint end) {
  if (PathOpen()) return TDeviceContext::Chord(bounds, start, end);
  RecordArc("Chord", bounds, start, end);
  if (auto* tee = Tee()) tee->Chord(bounds, start, end);
}

void TRecordingDC::Pie(const TRect& bounds, TPoint start, TPoint end) {
  if (PathOpen()) return TDeviceContext::Pie(bounds, start, end);
  RecordArc("Pie", bounds, start, end);
  if (auto* tee = Tee()) tee->Pie(bounds, start, end);
}

void TRecordingDC::SelectClipPath(std::shared_ptr<const TPath> path) {
  Record("SelectClipPath " + (path ? Shown(*path) : std::string("none")));
  // The base class takes the path before Tee() copies the state, so the copy is made after any
  // change the base makes to it. A null path is recorded as "none" and passed on all the same.
  TDeviceContext::SelectClipPath(path);
  if (auto* tee = Tee()) tee->SelectClipPath(path);
}

}  // namespace kuv
