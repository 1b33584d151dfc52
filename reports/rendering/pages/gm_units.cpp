/*
 * Shifts points and rectangles and maps inches to device pixels; the point and rectangle forms of
 * ToDevice send each coordinate through the scalar one.
 */
#include "reports/rendering/pages/gm_units.h"

#include <algorithm>
#include <cmath>

namespace kuv {

TGmExtPoint OffsetExtPoint(TGmExtPoint p, Extended dx, Extended dy) { return {p.X + dx, p.Y + dy}; }

TGmExtRect OffsetExtRect(const TGmExtRect& r, Extended dx, Extended dy) {
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

int32_t ToDevice(Extended inches, int32_t ppi) {
  Extended pixels = inches * ppi;
  // Clamping would let a NaN through, and converting it to an integer has no defined result, so it
  // becomes 0 here.
  if (std::isnan(pixels)) return 0;
  return int32_t(std::llrint(std::clamp<Extended>(pixels, -kMaxDevicePixel, kMaxDevicePixel)));
}

TPoint ToDevice(TGmExtPoint p, int32_t ppiX, int32_t ppiY) { return {ToDevice(p.X, ppiX), ToDevice(p.Y, ppiY)}; }

TRect ToDevice(const TGmExtRect& r, int32_t ppiX, int32_t ppiY) {
  return {ToDevice(r.Left, ppiX), ToDevice(r.Top, ppiY), ToDevice(r.Right, ppiX), ToDevice(r.Bottom, ppiY)};
}

}  // namespace kuv
