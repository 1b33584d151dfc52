#include "reports/rendering/pages/gm_units.h"

#include <algorithm>
#include <cmath>

namespace kuv {

namespace {

Extended ToInches(int32_t unit, Extended x) {
  switch (unit % 128) {
    case gmUnits: return x / 100 / 25.4L;
    case gmPixels: return x / 96;
    case gmMillimeters: return x / 25.4L;
    case gmCentimeters: return x * 10 / 25.4L;
    case gmTwips: return x / 1440;
    default: return x;
  }
}

Extended FromInches(int32_t unit, Extended x) {
  switch (unit) {
    case gmUnits: return x * 25.4L * 100;
    case gmPixels: return x * 96;
    case gmMillimeters: return x * 25.4L;
    case gmCentimeters: return x * 25.4L / 10;
    case gmTwips: return x * 1440;
    default: return x;
  }
}

}  // namespace

Extended ConvertValue(int32_t from, int32_t to, Extended x) {
  if (from == to) return x;
  return FromInches(to, ToInches(from, x));
}

TGmExtPoint ConvertPoint(int32_t from, int32_t to, TGmExtPoint p) {
  return {ConvertValue(from, to, p.X), ConvertValue(from, to, p.Y)};
}

TGmExtRect ConvertRect(int32_t from, int32_t to, const TGmExtRect& r) {
  return {ConvertValue(from, to, r.Left), ConvertValue(from, to, r.Top), ConvertValue(from, to, r.Right),
          ConvertValue(from, to, r.Bottom)};
}

TGmExtPoint OffsetExtPoint(TGmExtPoint p, Extended dx, Extended dy) { return {p.X + dx, p.Y + dy}; }

TGmExtRect OffsetExtRect(const TGmExtRect& r, Extended dx, Extended dy) {
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

int32_t ToDevice(Extended inches, int32_t ppi) {
  Extended pixels = inches * ppi;
  if (std::isnan(pixels)) return 0;
  return int32_t(std::llrint(std::clamp<Extended>(pixels, -kMaxDevicePixel, kMaxDevicePixel)));
}

TPoint ToDevice(TGmExtPoint p, int32_t ppiX, int32_t ppiY) { return {ToDevice(p.X, ppiX), ToDevice(p.Y, ppiY)}; }

TRect ToDevice(const TGmExtRect& r, int32_t ppiX, int32_t ppiY) {
  return {ToDevice(r.Left, ppiX), ToDevice(r.Top, ppiY), ToDevice(r.Right, ppiX), ToDevice(r.Bottom, ppiY)};
}

}  // namespace kuv
