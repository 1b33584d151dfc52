/*
 * Carries a band's row-line and column-line settings through copying, merging, resetting and XML,
 * each time along with the border style's own part.
 */
#include "reports/items/tables/md_border_table_style.h"

namespace kuv::Reports {

// Each operation sets the two settings first: the border style's own
// handling fires the change event last.
void TMDBorderTableStyle::Assign(TPersistent& source) {
  // A source of another class leaves the two settings as they are; the border style still takes
  // its part.
  if (auto* other = dynamic_cast<TMDBorderTableStyle*>(&source)) {
    borderRows_ = other->borderRows_;
    borderCols_ = other->borderCols_;
  }
  TMDBorderStyle::Assign(source);
}

void TMDBorderTableStyle::SaveToXML(TXmlElement element) {
  TMDBorderStyle::SaveToXML(element);
  element.SetAttribute("borderrows", MD3BoolToText(borderRows_));
  element.SetAttribute("bordercols", MD3BoolToText(borderCols_));
}

void TMDBorderTableStyle::LoadFromXML(TXmlElement element) {
  TMDBorderStyle::LoadFromXML(element);
  borderRows_ = TextToMD3Bool(element.Attribute("borderrows"));
  borderCols_ = TextToMD3Bool(element.Attribute("bordercols"));
}

void TMDBorderTableStyle::Merge(IInterface* other) {
  if (auto* style = dynamic_cast<TMDBorderTableStyle*>(other)) {
    // Only vlNone counts as not set: with vlNone here and vlTrue in the other the result is
    // vlTrue, while a vlFalse here stays.
    if (borderRows_ == vlNone) borderRows_ = style->borderRows_;
    if (borderCols_ == vlNone) borderCols_ = style->borderCols_;
  }
  TMDBorderStyle::Merge(other);
}

void TMDBorderTableStyle::Reset() {
  // Not the vlFalse a new style starts with: after a reset, a merge can fill both.
  borderRows_ = vlNone;
  borderCols_ = vlNone;
  TMDBorderStyle::Reset();
}

}  // namespace kuv::Reports
