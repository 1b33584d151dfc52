#pragma once
// The small server units the system library shares with the host: made when
// the library loads, freed in reverse order by its shutdown chain.
//
// On Linux the operating system is always taken as of the NT family (no
// write-through), and named kernel objects shared between processes are made
// with owner-only access (mode 0600) in place of security attributes.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "server/system/mrew_sync.h"
#include "server/system/owning_list.h"
#include "server/system/server_settings.h"
#include "server/system/write_file_cache.h"

namespace kuv {

// Made in the order of the fields; freed in reverse (the write-file cache
// while holding the write lock of Lock).
struct TServerUnits {
  TServerSettings Settings;
  std::unique_ptr<TLocalCounters> LocalCounters;
  bool NtFamily = true;
  uint32_t KernelObjectMode = 0600;
  std::unique_ptr<TWriteFileCache> WriteFileCache;
  std::unique_ptr<TKeyInfoList> KeyInfoList;
  std::unique_ptr<TMultiReadExclusiveWriteSynchronizerFix> Lock;  // the process-wide reader-writer lock
  // Entry i: byte i in upper case (Windows-1252); entry 0 is 0.
  std::array<uint8_t, 256> UpperCaseTable{};
  // Minutes from local time to UTC, the daylight bias included while daylight
  // time is in force (a server at UTC-3 has 180).
  int32_t TimeZoneBias = 0;
  std::unique_ptr<std::mutex> TimeZoneBiasLock;
};

// Reads the settings of the host in ProgramFolder and makes the objects, once
// per process; installs StopServerUnits in the shutdown chain.
void StartServerUnits(const std::string& programFolder);
// Frees the objects in reverse order (the write-file cache while holding the
// write lock); a second call frees nothing.
void StopServerUnits();
TServerUnits& ServerUnits();

std::array<uint8_t, 256> MakeUpperCaseTable();
int32_t CurrentTimeZoneBias();

}  // namespace kuv
