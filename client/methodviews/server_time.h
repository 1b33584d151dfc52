#pragma once
// The server's current date and time, as default values and method frames
// use them. ServerNow asks "KUVSYSTEM.SYSTEM.NOW" on the named server on
// every use (the local clock when the interface registry does not know the
// method). ServerToday and ServerTime ask once per process: the first use
// stores the server's offset from the local clock, and every answer is the
// local clock plus that offset, so the time moves and the date turns at the
// server's midnight. Inside the server they answer the local clock.
#include <string>

#include "platform/values/date_time.h"
#include "server/common/objects/routine_hook.h"

namespace kuv {

TDateTime ServerNow(const std::string& server);
TDateTime ServerToday(const std::string& server);
TDateTime ServerTime(const std::string& server);

// The clock and the server's answer, in slots that tests replace. The
// server's answer is false when the method is unknown.
using TLocalClockProc = TDateTime (*)();
using TAskServerNowProc = bool (*)(const std::string& server, TDateTime& value);
TRoutineSlot<TLocalClockProc>& LocalClockRoutine();
TRoutineSlot<TAskServerNowProc>& AskServerNowRoutine();
using TInServerProc = bool (*)();
TRoutineSlot<TInServerProc>& InServerRoutine();

// Forgets the stored offset (tests).
void ResetServerTimeOffset();

}  // namespace kuv
