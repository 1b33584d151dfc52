/*
 * Asks the server for its time and lets a process-wide test clock take precedence over the clock a
 * login passes. LoginNow runs the test clock while holding gTestClockLock, so that clock must not
 * call LoginNow or SetLoginClockForTests. The caller's clock runs after the lock is released.
 */
#include "server/common/security/users/login_clock.h"

#include <mutex>

#include "platform/core/exception.h"
#include "server/common/remote/kuv_call.h"

namespace kuv {
namespace {

std::mutex gTestClockLock;
TServerClock gTestClock;

}  // namespace

TDateTime ServerMethodNow() {
  std::unique_ptr<TkuvClientRecordset> result = KuvCall("KUVSYSTEM.SYSTEM.NOW", {}, {});
  result->First();
  const int32_t field = result->FieldIndex("NOW");
  if (result->Eof() || field < 0) throw Exception("KUVSYSTEM.SYSTEM.NOW answered no time");
  return result->GetValueByIndex(field).ToDate();
}

TDateTime LoginNow(const TServerClock& clock) {
  {
    std::lock_guard lock(gTestClockLock);
    if (gTestClock) return gTestClock();
  }
  return clock();
}

void SetLoginClockForTests(TServerClock clock) {
  std::lock_guard lock(gTestClockLock);
  gTestClock = std::move(clock);
}

}  // namespace kuv
