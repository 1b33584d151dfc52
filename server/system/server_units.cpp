#include "server/system/server_units.h"

#include <ctime>

#include "platform/text/ansi_case.h"
#include "server/common/entry/lib_entry.h"

namespace kuv {
namespace {

TServerUnits gUnits;
std::once_flag gStarted;
TLibShutdownProc gPreviousShutdown = nullptr;

}  // namespace

TServerUnits& ServerUnits() { return gUnits; }

std::array<uint8_t, 256> MakeUpperCaseTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 1; i < 256; ++i) table[i] = static_cast<uint8_t>(AnsiUpperCase(std::string(1, static_cast<char>(i)))[0]);
  return table;
}

int32_t CurrentTimeZoneBias() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int32_t>(-local.tm_gmtoff / 60);
}

void StartServerUnits(const std::string& programFolder) {
  std::call_once(gStarted, [&] {
    gUnits.Settings = ReadServerSettings(programFolder);
    gUnits.WriteFileCache = std::make_unique<TWriteFileCache>();
    gUnits.Lock = std::make_unique<TMultiReadExclusiveWriteSynchronizerFix>();
    gUnits.UpperCaseTable = MakeUpperCaseTable();
    gUnits.TimeZoneBiasLock = std::make_unique<std::mutex>();
    gUnits.TimeZoneBias = CurrentTimeZoneBias();
    gPreviousShutdown = SetLibShutdownProc(&StopServerUnits);
  });
}

void StopServerUnits() {
  gUnits.TimeZoneBiasLock.reset();
  if (gUnits.WriteFileCache) {  // made together with the lock
    gUnits.Lock->BeginWrite();
    gUnits.WriteFileCache.reset();
    gUnits.Lock->EndWrite();
  }
  gUnits.Lock.reset();
  if (gPreviousShutdown) gPreviousShutdown();
}

}  // namespace kuv
