/*
 * Keeps one server reading together with the monotonic time it was taken at, and answers later
 * calls by adding the elapsed time under a lock.
 */
#include "reports/dashboards/items/server_clock.h"

#include <utility>

#include "platform/os/threads.h"
#include "server/common/remote/kuv_call.h"

namespace kuv::Reports {

namespace {

constexpr double kMsPerDay = 86400000.0;

}  // namespace

TSyncTimerServer::TSyncTimerServer(TServerReader reader, TMonotonicClock clock)
    : reader_(std::move(reader)), clock_(std::move(clock)) {}

double TSyncTimerServer::ServerNow() {
  const std::lock_guard guard(lock_);
  if (!readValue_) {
    readValue_ = reader_();
    // Reached only if reader_ did not throw; after a failure readValue_ is still empty, so the
    // next call reads again.
    readAt_ = clock_();
  }
  // 43200000 ms after the reading this adds 0.5, half a day.
  return *readValue_ + static_cast<double>(clock_() - readAt_) / kMsPerDay;
}

double ReadServerNow() {
  const std::unique_ptr<TkuvClientRecordset> result = KuvCall("KUVSYSTEM.SYSTEM.NOW", {}, {});
  result->First();
  return result->GetValue("NOW").ToDate();
}

double GetServerNow() {
  static TSyncTimerServer clock(ReadServerNow, [] { return GetTickCount64(); });
  return clock.ServerNow();
}

}  // namespace kuv::Reports
