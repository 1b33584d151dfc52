#pragma once
// The cursor shown over the whole application while long work runs (the
// platform's screen cursor; crDefault for none), and the shapes such work
// sets. Windows live on one thread, so it needs no lock.
#include "platform/controls/control.h"

namespace kuv {

constexpr TCursor crHourGlass = -11;
constexpr TCursor crAppStart = -19;

inline TCursor& ScreenCursor() {
  static TCursor cursor = crDefault;
  return cursor;
}

}  // namespace kuv
