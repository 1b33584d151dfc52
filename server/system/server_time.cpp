/*
 * Answers the server's present time as a day count, moved to the caller's offset from UTC when
 * DIFF_UTC is given.
 */
#include "server/system/server_time.h"

#include <chrono>

#include "server/system/system_method_frame.h"

namespace kuv {

namespace {
constexpr double kUnixEpochDay = 25569.0;  // 1970-01-01 as a day count
constexpr double kMillisecondsPerDay = 86400000.0;
}  // namespace

double LocalUtcOffsetHours(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  // tm_gmtoff is in seconds east of UTC: -10800 gives -3.
  return static_cast<double>(local.tm_gmtoff) / 3600.0;
}

TDateTime ClientNow(const Variant& diffUtc, int64_t unixMilliseconds) {
  double offset = LocalUtcOffsetHours(static_cast<std::time_t>(unixMilliseconds / 1000));
  TDateTime local = kUnixEpochDay + (static_cast<double>(unixMilliseconds) + offset * 3600000.0) / kMillisecondsPerDay;
  if (diffUtc.IsEmpty()) return local;
  // At UTC-3 a DIFF_UTC of -2 adds (-2 - -3) / 24, one hour.
  return local + (diffUtc - Variant(offset)).ToDouble() / 24.0;
}

void SystemNow(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  // A DIFF_UTC sent as empty text counts as absent and gives the server's local time.
  Variant diffUtc = HasParam(in, "DIFF_UTC") && !ParamText(in, "DIFF_UTC").empty() ? ParamValue(in, "DIFF_UTC") : Variant();
  int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch()).count();
  out->SetValue("NOW", Variant(ClientNow(diffUtc, now)));
}

}  // namespace kuv
