#pragma once
// The system beep that controls sound when they refuse a key. It goes
// through a replaceable routine, so that tests count beeps; by default the
// terminal's bell rings when standard error is one.
#include <functional>

namespace kuv {

void MessageBeep();
// nullptr puts the terminal bell back.
void SetBeepRoutine(std::function<void()> routine);

}  // namespace kuv
