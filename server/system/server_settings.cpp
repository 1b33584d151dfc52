/*
 * Fills a TServerSettings from the first source found: the ini file, then the registry key, then
 * the defaults alone. ReadServerSettings picks the source and ReadServerSettingsFrom reads it
 * through the common TCustomIniFile interface. Sources are not merged, so a key missing from the
 * ini file takes its default even when the registry has it.
 */
#include "server/system/server_settings.h"

#include "platform/config/ini_file.h"
#include "platform/config/reg_ini_file.h"
#include "platform/os/files.h"
#include "server/common/config/server_settings_file.h"

namespace kuv {
namespace {

constexpr const char* kSection = "SERVER";

// Binds the section name; callers pass a field's present value as the fallback, so the defaults
// are kept in TServerSettings alone.
struct TReader {
  TCustomIniFile& source;
  int32_t Int(const char* key, int32_t value) { return source.ReadInteger(kSection, key, value); }
  bool Bool(const char* key, bool value) { return source.ReadBool(kSection, key, value); }
};

}  // namespace

TServerSettings ReadServerSettingsFrom(TCustomIniFile& source, bool fromIniFile) {
  TServerSettings s;
  TReader r{source};
  s.TaskGovernorInterval = r.Int("task_governor_interval", s.TaskGovernorInterval);
  s.DebugMem = r.Bool("debug_mem", s.DebugMem);
  s.LogLevel = r.Int("log_level", s.LogLevel);
  // The cast drops the high bits without an error: 65636 becomes 100 and -1 becomes 65535.
  s.MaxTasks = static_cast<uint16_t>(r.Int("max_tasks", s.MaxTasks));
  s.MaxWorkers = static_cast<uint16_t>(r.Int("max_workers", s.MaxWorkers));
  s.CacheEnabled = r.Bool("cache_enabled", s.CacheEnabled);
  s.ProcessRecycleLimit = r.Int("process_recycle_limit", s.ProcessRecycleLimit);
  // From the registry these two fields keep 10800000 and 314572800, whatever the key holds.
  if (fromIniFile) {
    s.ProcessRecycleTimeLimit = r.Int("process_recycle_time_limit", s.ProcessRecycleTimeLimit);
    s.ProcessRecycleMemLimit = r.Int("process_recycle_mem_limit", s.ProcessRecycleMemLimit);
  }
  s.Priority = r.Int("Priority", s.Priority);
  s.MaxBandwidth = r.Int("max_bandwidth", s.MaxBandwidth);
  s.LogSizeLimit = r.Int("log_size_limit", s.LogSizeLimit);
  s.MultiProcessMode = static_cast<uint8_t>(r.Int("multi_process_mode", s.MultiProcessMode));
  s.ForceCounterAddress = source.ReadString(kSection, "ForceCounterAddress", s.ForceCounterAddress);
  s.Port = r.Int("Port", s.Port);
  s.MaxDB = r.Int("MaxDB", s.MaxDB);
  s.ForceCompatibility = r.Bool("ForceCompatibility", s.ForceCompatibility);
  s.UseBufferManager = r.Bool("UseBufferManager", s.UseBufferManager);
  s.Http = r.Bool("HTTP", s.Http);
  return s;
}

TServerSettings ReadServerSettings(const std::string& programFolder) {
  std::string file = ServerSettingsFile(programFolder);
  if (FileExists(file)) {
    TIniFile ini(file);
    return ReadServerSettingsFrom(ini, true);
  }
  TRegIniFile registry = TRegIniFile::ReadOnly(kServerSettingsRegistryKey);
  if (!registry.Opened()) return {};
  return ReadServerSettingsFrom(registry, false);
}

}  // namespace kuv
