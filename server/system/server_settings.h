#pragma once
// The server settings, read once when the library loads: "kuvserver.ini" in
// the host program's folder, section SERVER; without that file the same
// keys from the registry key "SOFTWARE\HOLTRAN\PRAN", sub-key SERVER, read
// only (the two recycle limits then keep their defaults); without that key
// every default stays. A value read into a narrower type keeps its low bits;
// Booleans are integers, any value other than 0 meaning true.
#include <cstdint>
#include <string>

#include "platform/config/custom_ini_file.h"

namespace kuv {

struct TServerSettings {
  int32_t TaskGovernorInterval = 30000;
  bool DebugMem = false;
  int32_t LogLevel = 0;
  uint16_t MaxTasks = 100;
  uint16_t MaxWorkers = 20;
  bool CacheEnabled = false;
  int32_t ProcessRecycleLimit = 10000;
  int32_t ProcessRecycleTimeLimit = 10800000;  // from the ini file only
  int32_t ProcessRecycleMemLimit = 314572800;  // from the ini file only
  int32_t Priority = 0;
  int32_t MaxBandwidth = 0;
  int32_t LogSizeLimit = 52428800;
  uint8_t MultiProcessMode = 2;
  std::string ForceCounterAddress;
  int32_t Port = 0;
  int32_t MaxDB = 200;
  bool ForceCompatibility = false;
  bool UseBufferManager = true;
  bool Http = true;
  bool operator==(const TServerSettings&) const = default;
};

inline constexpr const char* kServerSettingsRegistryKey = "SOFTWARE\\HOLTRAN\\PRAN";

// The settings of a host whose program folder is ProgramFolder.
TServerSettings ReadServerSettings(const std::string& programFolder);
// The keys of section SERVER of Source, in the order of the table above;
// FromIniFile tells whether the recycle limits are read.
TServerSettings ReadServerSettingsFrom(TCustomIniFile& source, bool fromIniFile);

}  // namespace kuv
