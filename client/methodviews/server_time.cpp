/*
 * Answers the server's time, either by asking at each use or from the local clock plus a stored
 * offset. ServerToday and ServerTime go through ServerClock, which fills the offset through
 * ServerNow under a lock. The clock, the question and the in-server test are called through
 * replaceable slots.
 */
#include "client/methodviews/server_time.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "client/methodviews/interface_known.h"
#include "server/common/entry/broker_bridge.h"
#include "server/common/remote/kuv_call.h"

namespace kuv {

namespace {
constexpr const char* kNowMethod = "KUVSYSTEM.SYSTEM.NOW";

bool AskServerNowByCall(const std::string& server, TDateTime& value) {
  if (!InterfaceKnown(kNowMethod)) return false;
  std::vector<Variant> values;
  KuvCallValues(kNowMethod, {}, {}, values, server);
  // An empty answer counts as no answer, and value keeps what the caller put there.
  if (values.empty() || values[0].IsNull() || values[0].IsEmpty()) return false;
  value = values[0].ToDate();
  return true;
}

struct TServerTimeOffset {
  std::mutex Lock;
  std::optional<TDateTime> Offset;
};

TServerTimeOffset& StoredOffset() {
  static TServerTimeOffset offset;
  return offset;
}

// Local clock plus the server's offset, asked on first use.
TDateTime ServerClock(const std::string& server) {
  if (InServerRoutine()()) return LocalClockRoutine()();
  TServerTimeOffset& stored = StoredOffset();
  // Held while the server is asked, so simultaneous first uses ask once. If the call raises,
  // nothing is stored and the next use asks again.
  std::lock_guard<std::mutex> hold(stored.Lock);
  if (!stored.Offset) {
    TDateTime before = LocalClockRoutine()();
    // With the local clock at 10:00 and the server at 10:05 the offset is five minutes, so a use
    // at local 10:30 answers 10:35.
    stored.Offset = ServerNow(server) - before;
  }
  return LocalClockRoutine()() + *stored.Offset;
}
}  // namespace

TRoutineSlot<TLocalClockProc>& LocalClockRoutine() {
  static TRoutineSlot<TLocalClockProc> slot(&Now);
  return slot;
}

TRoutineSlot<TAskServerNowProc>& AskServerNowRoutine() {
  static TRoutineSlot<TAskServerNowProc> slot(&AskServerNowByCall);
  return slot;
}

TRoutineSlot<TInServerProc>& InServerRoutine() {
  static TRoutineSlot<TInServerProc> slot(&InServer);
  return slot;
}

void ResetServerTimeOffset() {
  std::lock_guard<std::mutex> hold(StoredOffset().Lock);
  StoredOffset().Offset.reset();
}

TDateTime ServerNow(const std::string& server) {
  // Preset with the local clock, which remains the answer when the slot returns false.
  TDateTime value = LocalClockRoutine()();
  AskServerNowRoutine()(server, value);
  return value;
}

TDateTime ServerToday(const std::string& server) { return std::floor(ServerClock(server)); }

TDateTime ServerTime(const std::string& server) {
  TDateTime now = ServerClock(server);
  // Days are the whole part and the time is the fraction: 45000.75 gives 0.75, which is 18:00.
  return now - std::floor(now);
}

}  // namespace kuv
