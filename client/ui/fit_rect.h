#pragma once
// The box a picture of width x height takes inside (left, top, width,
// height) when scaled to fit with its aspect kept and centred. Each of
// left, top, width and height rounds to the nearest integer, halves to
// even. A picture or box without height has no such box: the result is empty.
#include "platform/controls/rect.h"

namespace kuv {

TRect FitRect(int pictureWidth, int pictureHeight, int left, int top, int width, int height);

}  // namespace kuv
