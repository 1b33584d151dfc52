/*
 * Holds the process's one screen record, built with its defaults on first use.
 */
#include "platform/graphics/screen.h"

namespace kuv {

TScreenInfo& Screen() {
  static TScreenInfo screen;
  return screen;
}

}  // namespace kuv
