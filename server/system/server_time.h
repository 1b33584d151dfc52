#pragma once
// "SYSTEM.Now": the server's date and time, shifted to the caller's time
// zone when the caller says how far it is from UTC.
#include <cstdint>
#include <ctime>

#include "platform/values/date_time.h"
#include "platform/values/variant.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {

// The server's offset from UTC in hours at an instant, the daylight hour
// included when daylight time is in force there (a server three hours behind
// UTC answers -3). Without the daylight hour, DIFF_UTC 0 would answer UTC
// plus one hour for half of the year.
double LocalUtcOffsetHours(std::time_t at);

// NOW at an instant (milliseconds since 1970 UTC): the server's local time
// there, plus (DiffUtc - server offset) hours unless DiffUtc is empty.
// DiffUtc goes through variant subtraction, so a text such as "-3" converts
// and one that does not raises the conversion error.
TDateTime ClientNow(const Variant& diffUtc, int64_t unixMilliseconds);

void SystemNow(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
