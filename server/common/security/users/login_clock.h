#pragma once
// The clock that logins check permitted hours and password ages against:
// the server's ("KUVSYSTEM.SYSTEM.NOW"), unless a test has fixed it.
#include <functional>

#include "platform/values/date_time.h"

namespace kuv {

using TServerClock = std::function<TDateTime()>;

// "KUVSYSTEM.SYSTEM.NOW" of the server this process reaches (field NOW).
TDateTime ServerMethodNow();
// The time a login checks against: the test clock while one is set, else clock.
TDateTime LoginNow(const TServerClock& clock);
// Tests only: every login reads this clock while it is set (empty: none).
void SetLoginClockForTests(TServerClock clock);

}  // namespace kuv
