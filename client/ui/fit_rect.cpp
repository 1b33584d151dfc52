/*
 * Scales a picture to the largest size that fits a box, working in doubles and rounding only at
 * the end.
 */
#include "client/ui/fit_rect.h"

#include <cmath>

namespace kuv {

namespace {

// The platform's rounding: halves to even (the default rounding mode).
int32_t RoundHalfEven(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace

TRect FitRect(int pictureWidth, int pictureHeight, int left, int top, int width, int height) {
  if (pictureHeight == 0 || height == 0 || pictureWidth == 0) return {left, top, left, top};
  const double w = pictureWidth, h = pictureHeight, boxW = width, boxH = height;
  double l, t, rw, rh;
  // A picture wider in proportion than the box fills its width: 200x100 in 100x100 gives 100x50,
  // placed 25 down.
  if (w / h > boxW / boxH) {
    l = left;
    rw = boxW;
    rh = boxW * h / w;
    t = top + (boxH - rh) / 2;
  } else {
    t = top;
    rh = boxH;
    rw = boxH * w / h;
    l = left + (boxW - rw) / 2;
  }
  const int32_t L = RoundHalfEven(l), T = RoundHalfEven(t);
  // Adding rounded sizes to the rounded corner keeps the size independent of position.
  return {L, T, L + RoundHalfEven(rw), T + RoundHalfEven(rh)};
}

}  // namespace kuv
