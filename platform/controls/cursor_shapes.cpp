#include "platform/controls/cursor_shapes.h"

#include <map>

namespace kuv {

namespace {

// Cursors are registered and read on the thread of the windows.
std::map<TCursor, TCursorShape>& Shapes() {
  static std::map<TCursor, TCursorShape> shapes;
  return shapes;
}

}  // namespace

void RegisterScreenCursor(TCursor cursor, TCursorShape shape) { Shapes()[cursor] = std::move(shape); }

const TCursorShape* ScreenCursorShape(TCursor cursor) {
  auto found = Shapes().find(cursor);
  return found == Shapes().end() ? nullptr : &found->second;
}

}  // namespace kuv
