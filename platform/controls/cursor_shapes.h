#pragma once
// The screen's cursors beyond the stock shapes: registered by number (as
// the platform's screen cursor list) with a shape drawn by code. A shape is
// rows of pixels: '#' black, '.' white, ' ' see-through.
#include <string>
#include <vector>

#include "platform/controls/control.h"

namespace kuv {

struct TCursorShape {
  std::string Name;
  TPoint HotSpot;
  std::vector<std::string> Rows;
};

// Replaces any shape registered under the number.
void RegisterScreenCursor(TCursor cursor, TCursorShape shape);
// nullptr when none is registered.
const TCursorShape* ScreenCursorShape(TCursor cursor);

}  // namespace kuv
