/*
 * Makes the objects of TServerUnits once per process and frees them when the library shuts down.
 * StartServerUnits hooks StopServerUnits into the shutdown chain and keeps the procedure that was
 * there, which StopServerUnits calls last. Both work on the one state behind ServerUnits.
 */
#include "server/system/server_units.h"

#include <cmath>
#include <ctime>

#include "platform/text/ansi_case.h"
#include "server/common/entry/lib_entry.h"
#include "server/system/server_time.h"

namespace kuv {
namespace {

// Stays set after StopServerUnits, so a later start makes nothing again.
std::once_flag gUnitsStarted;
TLibShutdownProc gShutdownBeforeUnits = nullptr;

}  // namespace

// Made on first use: the library's start runs from another unit's initialization.
TServerUnits& ServerUnits() {
  static TServerUnits state;
  return state;
}

std::array<uint8_t, 256> MakeUpperCaseTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 1; i < 256; ++i) table[i] = static_cast<uint8_t>(AnsiUpperCase(std::string(1, static_cast<char>(i)))[0]);
  return table;
}

int32_t CurrentTimeZoneBias() {
  // Rounded, not cut, to whole minutes: an offset of -3 hours gives 180.
  return static_cast<int32_t>(std::lround(-LocalUtcOffsetHours(std::time(nullptr)) * 60));
}

void StartServerUnits(const std::string& programFolder) {
  std::call_once(gUnitsStarted, [&] {
    auto& u = ServerUnits();
    u.Settings = ReadServerSettings(programFolder);
    u.LocalCounters = std::make_unique<TLocalCounters>();
    u.WriteFileCache = std::make_unique<TWriteFileCache>();
    u.KeyInfoList = std::make_unique<TKeyInfoList>();
    u.Lock = std::make_unique<TMultiReadExclusiveWriteSynchronizerFix>();
    u.UpperCaseTable = MakeUpperCaseTable();
    u.TimeZoneBiasLock = std::make_unique<std::mutex>();
    u.TimeZoneBias = CurrentTimeZoneBias();
    gShutdownBeforeUnits = SetLibShutdownProc(&StopServerUnits);
  });
}

void StopServerUnits() {
  TServerUnits& u = ServerUnits();
  u.TimeZoneBiasLock.reset();
  // On a second call the cache is null, and so is Lock, which must not be used then.
  if (u.WriteFileCache) {  // made together with the lock
    u.Lock->BeginWrite();
    u.WriteFileCache.reset();
    u.Lock->EndWrite();
  }
  u.KeyInfoList.reset();
  u.Lock.reset();
  u.LocalCounters.reset();
  if (gShutdownBeforeUnits) gShutdownBeforeUnits();
}

}  // namespace kuv
