#pragma once
// Page measures: every stored length is in inches, kept as 80-bit extended
// values (long double); each conversion goes through inches.
#include <cstdint>
#include <vector>

#include "platform/controls/rect.h"

namespace kuv {

using Extended = long double;

enum TGmMeasurement : int32_t {
  gmUnits = 0,        // 1/100 mm
  gmPixels = 1,       // 1/96 inch, whatever the screen
  gmMillimeters = 2,
  gmCentimeters = 3,
  gmInches = 4,
  gmTwips = 5,        // 1/1440 inch
};

namespace units_detail {

inline Extended ToInches(int32_t unit, Extended x) {
  switch (unit % 128) {
    case gmUnits: return x / 100 / 25.4L;
    case gmPixels: return x / 96;
    case gmMillimeters: return x / 25.4L;
    case gmCentimeters: return x * 10 / 25.4L;
    case gmTwips: return x / 1440;
    default: return x;
  }
}

inline Extended FromInches(int32_t unit, Extended x) {
  switch (unit) {
    case gmUnits: return x * 25.4L * 100;
    case gmPixels: return x * 96;
    case gmMillimeters: return x * 25.4L;
    case gmCentimeters: return x * 25.4L / 10;
    case gmTwips: return x * 1440;
    default: return x;
  }
}

}  // namespace units_detail

// x in unit from, as unit to (the from unit is taken modulo 128). Inline:
// page objects convert on every coordinate they take or give, mostly
// between units known where they are called.
inline Extended ConvertValue(int32_t from, int32_t to, Extended x) {
  if (from == to) return x;
  return units_detail::FromInches(to, units_detail::ToInches(from, x));
}

struct TGmExtPoint {
  Extended X = 0, Y = 0;
  bool operator==(const TGmExtPoint&) const = default;
};

struct TGmExtRect {
  Extended Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGmExtRect&) const = default;
  // A rectangle whose top-left corner equals its bottom-right corner.
  bool Degenerate() const { return Left == Right && Top == Bottom; }
};

using TGmPolyPoints = std::vector<TGmExtPoint>;

inline TGmExtPoint ConvertPoint(int32_t from, int32_t to, TGmExtPoint p) {
  return {ConvertValue(from, to, p.X), ConvertValue(from, to, p.Y)};
}

inline TGmExtRect ConvertRect(int32_t from, int32_t to, const TGmExtRect& r) {
  return {ConvertValue(from, to, r.Left), ConvertValue(from, to, r.Top), ConvertValue(from, to, r.Right),
          ConvertValue(from, to, r.Bottom)};
}

TGmExtPoint OffsetExtPoint(TGmExtPoint p, Extended dx, Extended dy);
TGmExtRect OffsetExtRect(const TGmExtRect& r, Extended dx, Extended dy);

// Device mapping: inches times the resolution, rounded to nearest (ties to
// even), held within kMaxDevicePixel either way so that sizes on the device
// stay within 32 bits.
inline constexpr int32_t kMaxDevicePixel = 1 << 28;
int32_t ToDevice(Extended inches, int32_t ppi);
TPoint ToDevice(TGmExtPoint p, int32_t ppiX, int32_t ppiY);
TRect ToDevice(const TGmExtRect& r, int32_t ppiX, int32_t ppiY);

}  // namespace kuv
