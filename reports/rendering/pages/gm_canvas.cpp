/*
 * Turns drawing calls into page objects added to a page list instead of painting them. A call
 * creates its object, sets the geometry, takes the current Pen, Brush or Font through the list's
 * shared resources, and ends in Add, which hands the object to the list. Text boxes are first
 * wrapped by the font mapper to find their height, and a caller's layout can carry that result
 * from one call to the next. The work pen, brush and font are members reused between calls, as is
 * the pending text angle.
 */
#include "reports/rendering/pages/gm_canvas.h"

#include <cmath>

#include "reports/rendering/pages/gm_font_mapper.h"
#include "reports/rendering/pages/gm_graphic_object.h"
#include "reports/rendering/pages/gm_poly_objects.h"

namespace kuv {

namespace {

constexpr int32_t kExtentResolution = 600;
// Wrapping is done at this one resolution, so line breaks do not depend on the device that later
// draws the page.
constexpr int32_t kWrapResolution = 96;

}  // namespace

TGmCanvas::TGmCanvas(TGmPageList& list) : Font(ArialFont(10)), list_(list) {}

template <class T>
T& TGmCanvas::Add(std::unique_ptr<T> object) {
  // Ownership passes to the list; LastObject is a plain pointer to the object the list returned.
  T& added = static_cast<T&>(list_.AddObject(std::move(object), CoordsRelativeTo));
  LastObject = &added;
  return added;
}

void TGmCanvas::ApplyPenAndBrush(TGmSolidShape& shape) {
  workBrush_.Assign(Brush);
  shape.SetBrush(list_.Resources.Brushes.AddOrFind(workBrush_));
  workPen_.Assign(Pen);
  shape.SetPen(list_.Resources.Pens.AddOrFind(workPen_));
}

void TGmCanvas::ApplyFont(TGmBaseTextObject& text) {
  workFont_.Assign(Font);
  // The angle is set after Assign, so it replaces whatever angle the assignment left in the reused
  // work font.
  workFont_.SetAngle(pendingAngle_);
  text.SetFont(list_.Resources.Fonts.AddOrFind(workFont_));
}

void TGmCanvas::TextOut(const std::string& text, int32_t unit, Extended x, Extended y) {
  TextOutEx(nullptr, text, unit, 0, x, y);
}

void TGmCanvas::TextOutEx(const TGmExtRect* clip, const std::string& text, int32_t unit, Extended angle, Extended x,
                          Extended y) {
  auto object = std::make_unique<TGmTextObject>(list_.Resources);
  object->SetLeft(unit, x);
  object->SetTop(unit, y);
  object->SetText(text);
  // Having no clip is stored as -1 on the four edges, given in inches whatever unit the call uses.
  if (clip) object->SetClipRect(unit, *clip);
  else object->SetClipRect(gmInches, {-1, -1, -1, -1});
  pendingAngle_ = angle;
  // Puts the angle back to 0 on leaving, even by an exception; otherwise the next text box, which
  // also goes through ApplyFont, would be rotated.
  struct TAngleReset {
    Extended& angle;
    ~TAngleReset() { angle = 0; }
  } reset{pendingAngle_};
  ApplyFont(*object);
  ApplyPenAndBrush(*object);
  Add(std::move(object));
}

void TGmCanvas::TextBox(const std::string& text, int32_t unit, Extended x1, Extended y1, Extended x2, Extended y2) {
  // Here the index the wrap reports is dropped; callers that need it use TextBoxEx.
  int32_t lastIndex = 0;
  TextBoxEx(text, TextAlignment, lastIndex, unit, TGmTextBoxObject::bsAll, TextVertAlignment,
            TextBoxPadding.AsUnit(unit), x1, y1, x2, y2);
}

// A y2 of exactly 0 asks for a box as tall as its wrapped text: the wrap then has no height limit
// and the bottom is set from its result. With another y2 the bounds stay as given and the wrap
// stops at the box's height.
void TGmCanvas::TextBoxEx(const std::string& text, uint8_t alignment, int32_t& lastIndex, int32_t unit,
                          uint8_t borderSides, uint8_t vertAlignment, Extended padding, Extended x1, Extended y1,
                          Extended x2, Extended y2, TGmTextBoxLayout* layout) {
  auto object = std::make_unique<TGmTextBoxObject>(list_.Resources);
  object->SetBounds(unit, {x1, y1, x2, y2});
  Extended inchPadding = ConvertValue(unit, gmInches, padding);
  const TGmExtRect& box = object->Bounds();
  Extended height = WrappedHeight(text, box.Right - box.Left, y2 != 0 ? box.Bottom - box.Top : 0, inchPadding,
                                  lastIndex, layout);
  if (y2 == 0) object->SetBottom(gmInches, box.Top + height);
  object->TextPadding = inchPadding;
  object->TextHeight = height;
  object->Alignment = alignment;
  object->VertAlignment = vertAlignment;
  ApplyPenAndBrush(*object);
  ApplyFont(*object);
  object->SetText(text);
  object->WordBreak = WordBreak;
  object->BorderSides = borderSides;
  Add(std::move(object));
}

// Width, height and padding are in inches, and the result includes the padding above and below. A
// width of 2 with padding 0.125 wraps at 1.75 * 96 = 168 pixels; 48 wrapped pixels then give 0.5 +
// 0.25 = 0.75 inches. A height of 0 means no limit.
Extended TGmCanvas::WrappedHeight(const std::string& text, Extended width, Extended height, Extended padding,
                                  int32_t& lastIndex, TGmTextBoxLayout* layout) {
  int32_t pixels = ToDevice(width - 2 * padding, kWrapResolution);
  int32_t limit = height != 0 ? ToDevice(height - 2 * padding, kWrapResolution) : 0;
  // A layout holds an unlimited wrap; below the limit the wrap never stops
  // early, so the kept one is the one a limited wrap would make.
  if (layout && layout->WrapWidth == pixels && layout->WordBreak == WordBreak &&
      (limit == 0 || layout->WrappedPixels < limit) && layout->Text == text && layout->Font == Font) {
    // The caller gets the same index as from a fresh wrap. Measuring with TextBoxHeight and then
    // drawing with the same layout thus wraps once, as long as the width less padding comes to the
    // same pixels.
    lastIndex = layout->LastIndex;
    return Extended(layout->WrappedPixels) / kWrapResolution + 2 * padding;
  }
  // A copy, so that the canvas's own Font keeps its resolution.
  TCanvasFont font = Font;
  font.PixelsPerInch = kWrapResolution;
  std::string wrapped;
  int32_t wrappedPixels = TFontMapperUse()->WrapText(text, font, lastIndex, wrapped, true, {0, 0, pixels, limit},
                                                     kWrapResolution, WordBreak);
  if (layout && limit == 0) {
    // Assigned field by field: the kept strings' room serves the next row.
    layout->Text = text;
    // Font is kept rather than the 96 ppi copy, because the check above compares with Font.
    layout->Font = Font;
    layout->WordBreak = WordBreak;
    layout->WrapWidth = pixels;
    layout->WrappedPixels = wrappedPixels;
    layout->LastIndex = lastIndex;
  }
  return Extended(wrappedPixels) / kWrapResolution + 2 * padding;
}

// Uses the canvas's TextBoxPadding, so the result fits a box drawn with that same padding.
Extended TGmCanvas::TextBoxHeight(const std::string& text, int32_t unit, Extended width, TGmTextBoxLayout* layout) {
  int32_t lastIndex = 0;
  Extended inches =
      WrappedHeight(text, ConvertValue(unit, gmInches, width), 0, TextBoxPadding.AsInches(), lastIndex, layout);
  return ConvertValue(gmInches, unit, inches);
}

void TGmCanvas::Line(int32_t unit, Extended x1, Extended y1, Extended x2, Extended y2) {
  auto object = std::make_unique<TGmLineObject>(list_.Resources);
  workPen_.Assign(Pen);
  object->SetPen(list_.Resources.Pens.AddOrFind(workPen_));
  object->SetBounds(unit, {x1, y1, x2, y2});
  Add(std::move(object));
}

// The position is held in inches, so MoveTo and the LineTo after it may use different units.
void TGmCanvas::MoveTo(int32_t unit, Extended x, Extended y) { penPos_ = ConvertPoint(unit, gmInches, {x, y}); }

void TGmCanvas::LineTo(int32_t unit, Extended x, Extended y) {
  TGmExtPoint to = ConvertPoint(unit, gmInches, {x, y});
  Line(gmInches, penPos_.X, penPos_.Y, to.X, to.Y);
  penPos_ = to;
}

void TGmCanvas::Draw(TGraphic& graphic, int32_t unit, Extended x1, Extended y1, Extended x2, Extended y2) {
  auto object = std::make_unique<TGmGraphicObject>(list_.Resources);
  object->SetGraphic(graphic);
  object->CopyMode = CopyMode;
  object->SetBounds(unit, {x1, y1, x2, y2});
  Add(std::move(object));
}

void TGmCanvas::Polyline(const TGmPolyPoints& points, int32_t high, int32_t unit) {
  auto object = std::make_unique<TGmPolylineObject>(list_.Resources);
  // high is the index of the last point, not a count: 2 draws three points and -1 none. A high
  // past the end is cut to the points there are.
  size_t count = std::min(points.size(), size_t(std::max(high + 1, 0)));
  // Mostly every point is drawn: then they need no copy of their own.
  if (count == points.size()) object->SetPoints(unit, points);
  else object->SetPoints(unit, TGmPolyPoints(points.begin(), points.begin() + count));
  workPen_.Assign(Pen);
  object->SetPen(list_.Resources.Pens.AddOrFind(workPen_));
  Add(std::move(object));
}

// Measures on a scratch canvas at 600 ppi, leaving Font untouched.
TGmExtPoint TGmCanvas::Measure(const std::string& text) {
  TCanvas scratch;
  scratch.Font = Font;
  scratch.Font.PixelsPerInch = kExtentResolution;
  TGmExtPoint inches = TFontMapperUse()->MeasureText(scratch, text);
  // Rounds to whole 600ths of an inch: 0.1234 is 74.04 of them and becomes 74 / 600.
  auto at600 = [](Extended x) { return std::nearbyint(x * kExtentResolution) / kExtentResolution; };
  return {at600(inches.X), at600(inches.Y)};
}

// TextSize holds the height in X and the width in Y, as TextHeight and TextWidth do too. The
// returned reference is to that shared member, so the next measuring call overwrites it.
TGmValueSize& TGmCanvas::TextExtent(const std::string& text) {
  TGmExtPoint extent = Measure(text);
  TextSize.X.SetAsInches(extent.Y);
  TextSize.Y.SetAsInches(extent.X);
  return TextSize;
}

// Updates only the X half of TextSize; Y keeps the width of an earlier call.
Extended TGmCanvas::TextHeight(const std::string& text) {
  TextSize.X.SetAsInches(Measure(text).Y);
  return TextSize.X.AsInches();
}

Extended TGmCanvas::TextWidth(const std::string& text) {
  TextSize.Y.SetAsInches(Measure(text).X);
  return TextSize.Y.AsInches();
}

}  // namespace kuv
