#pragma once
// Lengths of the page model: one value in inches that converts to any unit
// (TGmValue), a pair of them (size, point) and a rectangle of two points.
#include <functional>

#include "reports/rendering/pages/gm_units.h"

namespace kuv {

class TGmValue {
 public:
  using TNotify = std::function<void(TGmValue&)>;

  TGmValue() = default;
  explicit TGmValue(TNotify onChange) : OnChange(std::move(onChange)) {}
  TGmValue(int32_t unit, Extended value) : inches_(ConvertValue(unit, gmInches, value)) {}
  TGmValue(const TGmValue&) = delete;
  TGmValue& operator=(const TGmValue&) = delete;

  Extended AsInches() const { return inches_; }
  Extended AsUnit(int32_t unit) const { return ConvertValue(gmInches, unit, inches_); }
  int32_t AsPixels(int32_t ppi) const;
  int32_t AsTwips() const;
  // Fires OnChange only when x differs from the stored value.
  void SetAsInches(Extended x);
  void SetAsMm(Extended x) { SetAsInches(ConvertValue(gmMillimeters, gmInches, x)); }
  void SetAsPixels(int32_t ppi, Extended pixels) { SetAsInches(pixels / ppi); }
  void SetAsTwips(int32_t twips) { SetAsInches(ConvertValue(gmTwips, gmInches, twips)); }
  void SetValue(int32_t unit, Extended x) { SetAsInches(ConvertValue(unit, gmInches, x)); }
  // Copies the value and always fires OnChange.
  void Assign(const TGmValue& source);

  TNotify OnChange;

 private:
  void Changed();
  Extended inches_ = 0;
};

// Two values, X and Y, whose changes go to the owner's OnChange.
class TGmCustomValueSize {
 public:
  TGmCustomValueSize();
  TGmCustomValueSize(const TGmCustomValueSize&) = delete;
  TGmCustomValueSize& operator=(const TGmCustomValueSize&) = delete;

  TGmValue X, Y;
  std::function<void(TGmCustomValueSize&)> OnChange;
  // Sets Y first, then X, each through SetAsInches.
  void Assign(const TGmCustomValueSize& source);
};

class TGmValueSize : public TGmCustomValueSize {
 public:
  TGmValue& Width() { return X; }
  TGmValue& Height() { return Y; }
};

class TGmValuePoint : public TGmCustomValueSize {};

class TGmValueRect {
 public:
  TGmValuePoint TopLeft, BottomRight;
  TGmExtRect AsExtRect() const;
  // Side 1 Left, 2 Top, 3 Right, 4 Bottom; nullptr for any other.
  TGmValue* ValueByIndex(int index);
  void SetExtRect(const TGmExtRect& r);
};

}  // namespace kuv
