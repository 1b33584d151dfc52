/*
 * Builds the table of data sources from the settings file and answers lookups by name. The
 * constructor reads the shared options first, because Add copies them into each source, then adds
 * the built-in business database, then the file's own keys, which may replace or remove it. The
 * default name and the sample are settled last, over the finished table.
 */
#include "host/datasource/data_source_settings.h"

#include <algorithm>

#include "host/datasource/disk_room.h"
#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/config/server_settings_file.h"

namespace kuv {

namespace {

constexpr const char* kSourcesSection = "DATASOURCES";
constexpr const char* kOptionsSection = "DATASOURCE_OPTIONS";
constexpr const char* kBusinessDatabase = "QUILLOMAR";
constexpr int kDefaultSampleSales = 2000;

bool IsServerLocation(const std::string& location) { return location.find(':') != std::string::npos; }

// An absolute path is kept; a relative one goes under the program folder, so with /opt/app
// "data/vendas.fdb" becomes /opt/app/data/vendas.fdb.
std::string FileLocation(const std::string& location, const std::string& programFolder) {
  std::string path = LocalPath(location);
  return !path.empty() && path[0] == PathDelim ? path : IncludeTrailingPathDelimiter(programFolder) + path;
}

}  // namespace

TDataSourceSettings TDataSourceSettings::Load() {
  std::string folder = ProgramFolder();
  TMemIniFile ini(ServerSettingsFile(folder));
  return TDataSourceSettings(ini, folder);
}

TDataSourceSettings::TDataSourceSettings(TCustomIniFile& ini, const std::string& programFolder) {
  serverUser_ = ini.ReadString(kOptionsSection, "SERVER_USER", "");
  serverPassword_ = ini.ReadString(kOptionsSection, "SERVER_PASSWORD", "");
  // Megabytes become bytes by the shift: 64 gives 67,108,864. A negative setting counts as 0.
  reserveBytes_ = std::max<int64_t>(0, ini.ReadInteger(kOptionsSection, "MIN_FREE_MB", kDefaultReserveMB)) << 20;
  Add(kBusinessDatabase, "data/quillomar.fdb", programFolder);
  for (const std::string& name : ini.ReadSection(kSourcesSection))
    Add(name, ini.ReadString(kSourcesSection, name, ""), programFolder);
  // The name is not checked here: a default that is not configured raises at the first Get that
  // needs it.
  defaultName_ = AnsiUpperCase(ini.ReadString(kOptionsSection, "DEFAULT", kBusinessDatabase));
  std::string sample = ini.ReadString(kOptionsSection, "SAMPLE", kBusinessDatabase);
  auto it = sources_.find(AnsiUpperCase(sample));
  // Must follow the Add calls, since Add replaces the whole entry and would reset the count to 0.
  // A SAMPLE that names no configured source is ignored.
  if (it != sources_.end()) it->second.SampleSales = ini.ReadInteger(kOptionsSection, "SAMPLE_SALES", kDefaultSampleSales);
}

void TDataSourceSettings::Add(const std::string& name, const std::string& location, const std::string& programFolder) {
  TDataSourceConfig config;
  config.Name = AnsiUpperCase(name);
  if (location.empty()) {  // an empty location takes the data source (even a default one) away
    sources_.erase(config.Name);
    return;
  }
  config.Address.Embedded = !IsServerLocation(location);
  config.Address.Location = config.Address.Embedded ? FileLocation(location, programFolder) : location;
  if (config.Address.Embedded) config.Address.ReserveBytes = reserveBytes_;
  // The account is for server databases; an embedded one gets the disk reserve instead.
  if (!config.Address.Embedded) {
    config.Address.User = serverUser_;
    config.Address.Password = serverPassword_;
  }
  sources_[config.Name] = std::move(config);
}

// The pointer leads into the map, so it is valid while these settings live.
const TDataSourceConfig* TDataSourceSettings::Find(const std::string& name) const {
  auto it = sources_.find(AnsiUpperCase(name.empty() ? defaultName_ : name));
  return it == sources_.end() ? nullptr : &it->second;
}

const TDataSourceConfig& TDataSourceSettings::Get(const std::string& name) const {
  const TDataSourceConfig* config = Find(name);
  if (config == nullptr) throw Exception(std::string("Fonte de dados não configurada: "_w) + name);
  return *config;
}

}  // namespace kuv
