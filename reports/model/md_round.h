#pragma once
// Report geometry rounds to the nearest integer, a half going to the even
// neighbour (the floating-point unit's default mode).
#include <cmath>
#include <cstdint>

namespace kuv::Reports {

inline int32_t MDRound(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

// Millimetres on a screen of that resolution, in pixels.
inline int32_t MillimetresToPixels(double millimetres, int pixelsPerInch) {
  return MDRound(millimetres * pixelsPerInch / 25.4);
}

}  // namespace kuv::Reports
