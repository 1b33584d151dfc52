/*
 * Keeps the four sides in one array ordered left, top, right, bottom; the attribute names follow
 * the same order, so a single index links a setter, its side and its attribute.
 */
#include "reports/model/md_border_style.h"

#include <algorithm>

namespace kuv::Reports {

namespace {

constexpr const char* kBorderAttributes[4] = {"borderleft", "bordertop", "borderright", "borderbottom"};

}  // namespace

void TMDBorderStyle::SetSide(int side, TMD3Bool value) {
  sides_[side] = value;
  Changed();
}

void TMDBorderStyle::Assign(TPersistent& source) {
  TMDBasicStyle::Assign(source);
  if (auto* other = dynamic_cast<TMDBorderStyle*>(&source)) std::copy(other->sides_, other->sides_ + 4, sides_);
  Changed();
}

void TMDBorderStyle::SaveToXML(TXmlElement element) {
  for (int side = 0; side < 4; ++side) element.SetAttribute(kBorderAttributes[side], MD3BoolToText(sides_[side]));
}

// Unlike the setters, loading does not call Changed.
void TMDBorderStyle::LoadFromXML(TXmlElement element) {
  for (int side = 0; side < 4; ++side) sides_[side] = TextToMD3Bool(element.Attribute(kBorderAttributes[side]));
}

// Here vlFalse counts as set, so a new style takes nothing from the other one until Reset has made
// its sides vlNone.
void TMDBorderStyle::Merge(IInterface* other) {
  auto* style = dynamic_cast<TMDBorderStyle*>(other);
  if (!style) return;
  for (int side = 0; side < 4; ++side)
    if (sides_[side] == vlNone) sides_[side] = style->sides_[side];
  Changed();
}

void TMDBorderStyle::Reset() {
  std::fill(sides_, sides_ + 4, vlNone);
  Changed();
}

}  // namespace kuv::Reports
