/*
 * Holds lengths in inches and passes changes upwards: a TGmValue fires its own OnChange, and a
 * pair hooks both of its values so that either one reports to the pair's OnChange.
 */
#include "reports/rendering/pages/gm_value.h"

#include <cmath>

namespace kuv {

int32_t TGmValue::AsPixels(int32_t ppi) const { return ToDevice(inches_, ppi); }

int32_t TGmValue::AsTwips() const { return int32_t(std::llrint(inches_ * 1440)); }

void TGmValue::SetAsInches(Extended x) {
  if (x == inches_) return;
  inches_ = x;
  Changed();
}

void TGmValue::Assign(const TGmValue& source) {
  inches_ = source.inches_;
  Changed();
}

void TGmValue::Changed() {
  if (OnChange) OnChange(*this);
}

// The handler captures this, which is why the class must not be copied. It looks at OnChange when
// fired, so an owner may set that later.
TGmCustomValueSize::TGmCustomValueSize() {
  auto report = [this](TGmValue&) {
    if (OnChange) OnChange(*this);
  };
  X.OnChange = report;
  Y.OnChange = report;
}

void TGmCustomValueSize::Assign(const TGmCustomValueSize& source) {
  Y.SetAsInches(source.Y.AsInches());
  X.SetAsInches(source.X.AsInches());
}

TGmExtRect TGmValueRect::AsExtRect() const {
  return {TopLeft.X.AsInches(), TopLeft.Y.AsInches(), BottomRight.X.AsInches(), BottomRight.Y.AsInches()};
}

TGmValue* TGmValueRect::ValueByIndex(int index) {
  switch (index) {
    case 1: return &TopLeft.X;
    case 2: return &TopLeft.Y;
    case 3: return &BottomRight.X;
    case 4: return &BottomRight.Y;
    default: return nullptr;
  }
}

// Each side that differs reports on its own, so a listener can see a rectangle with only some
// sides replaced.
void TGmValueRect::SetExtRect(const TGmExtRect& r) {
  TopLeft.X.SetAsInches(r.Left);
  TopLeft.Y.SetAsInches(r.Top);
  BottomRight.X.SetAsInches(r.Right);
  BottomRight.Y.SetAsInches(r.Bottom);
}

}  // namespace kuv
