/*
 * Holds the four page margins with their pens and flags, and converts them to and from a comma
 * text. Changes to the values, the pens and the flags that have setters meet in Changed, which
 * calls OnChange. Setting several values at once raises assigning_ first, which silences the
 * single reports, then lowers it and reports once. Applied chooses between these values and the
 * printer's margins.
 */
#include "reports/rendering/pages/gm_margins.h"

#include <charconv>
#include <vector>

#include "platform/core/exception.h"
#include "reports/rendering/pages/gm_pen.h"

namespace kuv {

namespace {

TPenState MarginPen() {
  TPenState pen;
  pen.Color = clSilver;
  pen.Style = TPenStyle::psDot;
  return pen;
}

// A pen as its comma text: colour, width, style, mode.
std::string PenText(const TPenState& pen) {
  // The pen goes through TGmPen to get its colour, style and mode as plain numbers.
  TGmPen page;
  page.Assign(pen);
  return std::to_string(page.Color) + "," + std::to_string(page.Width) + "," + std::to_string(page.Style) + "," +
         std::to_string(page.Mode);
}

// Expects fields to point at a full group of pen numbers; the caller checks the count.
TPenState PenOfText(const int64_t* fields) {
  constexpr TPenStyle kStyles[] = {TPenStyle::psSolid, TPenStyle::psDash, TPenStyle::psDot,
                                   TPenStyle::psDashDot, TPenStyle::psDashDotDot, TPenStyle::psClear};
  TPenState pen;
  pen.Color = TColor(fields[0]);
  pen.Width = int(fields[1]);
  // A style outside 0 to 5 becomes solid instead of indexing past the table.
  pen.Style = fields[2] >= 0 && fields[2] < 6 ? kStyles[fields[2]] : TPenStyle::psSolid;
  return pen;
}

std::vector<int64_t> NumbersOf(const std::string& text) {
  std::vector<int64_t> numbers;
  size_t at = 0;
  // Running while at equals the size makes a trailing comma yield an empty last field, which is
  // rejected: "1,2," raises. An empty text gives no numbers.
  while (at <= text.size() && !text.empty()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + comma, value);
    // The number must fill its whole field, so "5x" and " 5" are refused. The range takes 32-bit
    // values written either signed or unsigned.
    if (error != std::errc() || end != text.data() + comma || value < INT32_MIN || value > UINT32_MAX)
      throw Exception("Invalid margin values: " + text);
    numbers.push_back(value);
    at = comma + 1;
  }
  return numbers;
}

}  // namespace

float TGmMarginValues::Left() const { return float(margins_.Left.AsUnit(ValueMeasurement)); }
float TGmMarginValues::Top() const { return float(margins_.Top.AsUnit(ValueMeasurement)); }
float TGmMarginValues::Right() const { return float(margins_.Right.AsUnit(ValueMeasurement)); }
float TGmMarginValues::Bottom() const { return float(margins_.Bottom.AsUnit(ValueMeasurement)); }
void TGmMarginValues::SetLeft(float x) { margins_.Left.SetValue(ValueMeasurement, x); }
void TGmMarginValues::SetTop(float x) { margins_.Top.SetValue(ValueMeasurement, x); }
void TGmMarginValues::SetRight(float x) { margins_.Right.SetValue(ValueMeasurement, x); }
void TGmMarginValues::SetBottom(float x) { margins_.Bottom.SetValue(ValueMeasurement, x); }

// The handlers are attached after the values have their 0.5 inch, so construction reports nothing.
// printerPen_ copies pen_ and relies on pen_ being declared before it.
TGmMargins::TGmMargins(const TGmPrinter& printer)
    : Left(gmInches, 0.5L), Top(gmInches, 0.5L), Right(gmInches, 0.5L), Bottom(gmInches, 0.5L), printer_(printer),
      pen_(MarginPen()), printerPen_(pen_) {
  for (TGmValue* value : {&Left, &Top, &Right, &Bottom}) value->OnChange = [this](TGmValue&) { Changed(); };
}

void TGmMargins::Changed() {
  if (!assigning_ && OnChange) OnChange();
}

void TGmMargins::SetFlag(bool& flag, bool value) {
  if (flag == value) return;
  flag = value;
  Changed();
}

void TGmMargins::SetPen(const TPenState& pen) {
  pen_ = pen;
  Changed();
}

void TGmMargins::SetPrinterMarginPen(const TPenState& pen) {
  printerPen_ = pen;
  Changed();
}

TGmExtRect TGmMargins::AsExtRect() const { return {Left.AsInches(), Top.AsInches(), Right.AsInches(), Bottom.AsInches()}; }

TGmExtRect TGmMargins::Applied(TGmOrientation orientation) const {
  if (!UsePrinterMargins) return AsExtRect();
  // The printer's margins depend on the orientation, so they are asked for on each call and not
  // stored.
  TGmPrinterMargins m = printer_.Info().MarginsInches(orientation);
  return {m.Left, m.Top, m.Right, m.Bottom};
}

void TGmMargins::SetValues(const TGmExtRect& inches) {
  Left.SetAsInches(inches.Left);
  Top.SetAsInches(inches.Top);
  Right.SetAsInches(inches.Right);
  Bottom.SetAsInches(inches.Bottom);
}

void TGmMargins::SetFromRect(const TGmExtRect& inches) {
  // Without this the four values could each call OnChange, showing a listener a half-set
  // rectangle.
  assigning_ = true;
  SetValues(inches);
  assigning_ = false;
  Changed();
}

// UsePrinterMargins and ClipResolution also stay the target's own.
void TGmMargins::Assign(const TGmMargins& source) {
  assigning_ = true;
  SetValues(source.AsExtRect());
  pen_ = source.pen_;
  printerPen_ = source.printerPen_;
  showPrinterMargins_ = source.showPrinterMargins_;
  visible_ = source.visible_;
  assigning_ = false;
  Changed();
}

// Gives twelve numbers: four margins and four for each pen. A margin of 0.5 inch is written as
// 720, at 1440 twips to the inch.
std::string TGmMargins::MarginValuesText() const {
  std::string text;
  for (const TGmValue* value : {&Left, &Top, &Right, &Bottom}) text += std::to_string(value->AsTwips()) + ",";
  return text + PenText(pen_) + "," + PenText(printerPen_);
}

void TGmMargins::SetMarginValuesText(const std::string& text) {
  // The whole text is parsed and counted before anything is set, so a text refused here leaves the
  // margins as they were.
  std::vector<int64_t> numbers = NumbersOf(text);
  if (numbers.size() < 4) throw Exception("Invalid margin values: " + text);
  assigning_ = true;
  auto inches = [&](int i) { return ConvertValue(gmTwips, gmInches, Extended(numbers[i])); };
  SetValues({inches(0), inches(1), inches(2), inches(3)});
  // A pen is taken only when all four of its numbers are present. Ten numbers set the margins and
  // the first pen and leave the printer pen alone.
  if (numbers.size() >= 8) pen_ = PenOfText(&numbers[4]);
  if (numbers.size() >= 12) printerPen_ = PenOfText(&numbers[8]);
  assigning_ = false;
  Changed();
}

}  // namespace kuv
