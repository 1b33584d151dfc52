#pragma once
// Report geometry rounds to the nearest integer, a half going to the even
// neighbour (the floating-point unit's default mode).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kuv::Reports {

// Values past a billion pixels come only from broken input: they stop there.
inline int32_t MDRound(double value) {
  constexpr double kLimit = 1e9;
  return static_cast<int32_t>(std::nearbyint(std::isnan(value) ? 0 : std::clamp(value, -kLimit, kLimit)));
}

// Millimetres on a screen of that resolution, in pixels.
inline int32_t MillimetresToPixels(double millimetres, int pixelsPerInch) {
  return MDRound(millimetres * pixelsPerInch / 25.4);
}

}  // namespace kuv::Reports
