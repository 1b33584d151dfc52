/*
 * Implements a font and background style in which a value can be unset: an empty name, size 0,
 * clNone or vlNone. Styles are filled by assignment, from XML or from a canvas font, stacked by
 * merging, and finally written to a canvas. Both merge entry points end in MergeValues, which
 * skips unset values, so the order of merging decides which value wins.
 */
#include "reports/model/md_text_style.h"

namespace kuv::Reports {

// Kept apart from Reset so that the constructor can use it without firing Changed.
void TMDTextStyle::ResetValues() {
  fontname_.clear();
  fontsize_ = 0;
  fontcolor_ = clNone;
  bkcolor_ = clNone;
  fontstrikeout_ = fontunderline_ = fontitalic_ = fontbold_ = vlNone;
}

void TMDTextStyle::Reset() {
  ResetValues();
  Changed();
}

// A source that offers no text style interface still passes through the base Assign and still
// fires Changed; only the font and colour values stay as they were.
void TMDTextStyle::Assign(TPersistent& source) {
  TMDBasicStyle::Assign(source);
  if (auto* intf = dynamic_cast<IInterface*>(&source)) {
    if (const IntfPtr<IMDTextStyle> other = Supports<IMDTextStyle>(intf)) {
      fontname_ = other->GetFontName();
      fontsize_ = other->GetFontSize();
      fontcolor_ = other->GetFontColor();
      fontbold_ = other->GetFontBold();
      fontitalic_ = other->GetFontItalic();
      fontunderline_ = other->GetFontUnderline();
      fontstrikeout_ = other->GetFontStrikeOut();
      bkcolor_ = other->GetBkColor();
    }
  }
  Changed();
}

void TMDTextStyle::SaveToXML(TXmlElement element) {
  element.SetAttribute("mask", mask_);
  element.SetAttribute("fontname", fontname_);
  element.SetAttribute("fontsize", std::to_string(fontsize_));
  element.SetAttribute("fontcolor", ColorToString(fontcolor_));
  element.SetAttribute("fontbold", MD3BoolToText(fontbold_));
  element.SetAttribute("fontitalic", MD3BoolToText(fontitalic_));
  element.SetAttribute("fontstrikeout", MD3BoolToText(fontstrikeout_));
  element.SetAttribute("fontunderline", MD3BoolToText(fontunderline_));
  element.SetAttribute("bkcolor", ColorToString(bkcolor_));
}

void TMDTextStyle::LoadFromXML(TXmlElement element) {
  mask_ = element.Attribute("mask");
  fontname_ = element.Attribute("fontname");
  // The fallback 8 counts as a set size, so a style read without this attribute overrides the size
  // below it when merged, unlike a freshly reset style with 0.
  fontsize_ = element.IntAttribute("fontsize", 8);
  fontcolor_ = StringToColor(element.Attribute("fontcolor"));
  fontbold_ = TextToMD3Bool(element.Attribute("fontbold"));
  fontitalic_ = TextToMD3Bool(element.Attribute("fontitalic"));
  fontstrikeout_ = TextToMD3Bool(element.Attribute("fontstrikeout"));
  fontunderline_ = TextToMD3Bool(element.Attribute("fontunderline"));
  bkcolor_ = StringToColor(element.Attribute("bkcolor"));
}

namespace {

// vlFalse is a set value: merged over vlTrue it gives vlFalse, while vlNone leaves vlTrue
// standing.
void MergeFlag(TMD3Bool& into, TMD3Bool value) {
  if (value != vlNone) into = value;
}

void MergeColor(TColor& into, TColor value) {
  if (value != clNone) into = value;
}

}  // namespace

// An object that is no text style returns early, without Changed. The reference cast throws if
// another class ever implements the interface.
void TMDTextStyle::Merge(IInterface* other) {
  const IntfPtr<IMDTextStyle> style = Supports<IMDTextStyle>(other);
  if (!style) return;
  // Text styles are the one class with this interface.
  MergeValues(dynamic_cast<TMDTextStyle&>(*style));
  Changed();
}

// Asks the style itself for its text style first; only when it has none does the interface query
// in Merge decide.
void TMDTextStyle::MergeStyle(TMDBasicStyle& other) {
  TMDTextStyle* style = other.TextStyle();
  if (!style) return Merge(&other);
  MergeValues(*style);
  Changed();
}

// Merging can replace a value but cannot unset one: size 9 merged with 0 stays 9, merged with 12
// becomes 12.
void TMDTextStyle::MergeValues(const TMDTextStyle& other) {
  if (!other.fontname_.empty()) fontname_ = other.fontname_;
  if (other.fontsize_ != 0) fontsize_ = other.fontsize_;
  MergeColor(fontcolor_, other.fontcolor_);
  MergeColor(bkcolor_, other.bkcolor_);
  MergeFlag(fontbold_, other.fontbold_);
  MergeFlag(fontitalic_, other.fontitalic_);
  MergeFlag(fontunderline_, other.fontunderline_);
  MergeFlag(fontstrikeout_, other.fontstrikeout_);
}

void TMDTextStyle::WriteToFont(TCanvasFont& font) const {
  font.Name = fontname_;
  font.Points = fontsize_;
  // A canvas font has two states per flag, so vlNone and vlFalse both turn the flag off.
  font.Bold = fontbold_ == vlTrue;
  font.Italic = fontitalic_ == vlTrue;
  font.Underline = fontunderline_ == vlTrue;
  font.StrikeOut = fontstrikeout_ == vlTrue;
  font.Color = fontcolor_;
}

void TMDTextStyle::ApplyToCanvas(TCanvas& canvas) const {
  WriteToFont(canvas.Font);
  canvas.Brush.Color = bkcolor_;
  canvas.Brush.Style = TBrushStyle::bsSolid;
}

void TMDTextStyle::ReadFromFont(const TCanvasFont& font) {
  fontname_ = font.Name;
  fontsize_ = font.Points;
  fontcolor_ = font.Color;
  if (font.Bold) fontbold_ = vlTrue;
  if (font.Italic) fontitalic_ = vlTrue;
  if (font.Underline) fontunderline_ = vlTrue;
  if (font.StrikeOut) fontstrikeout_ = vlTrue;
}

}  // namespace kuv::Reports
