#pragma once
// The host's data sources, by name, from its settings file "kuvserver.ini"
// beside the program:
//
//   [DATASOURCES]                  one key per data source: NAME=location
//   QUILLOMAR=data/quillomar.fdb   a database file (relative to the program folder, or absolute),
//   VENDAS=data/vendas.fdb         opened by the embedded engine and created on first use
//   OUTRA=dbhost/3050:/srv/db/outra.fdb   a database on a Firebird server (any location with ":")
//
//   [DATASOURCE_OPTIONS]
//   DEFAULT=QUILLOMAR              the data source of the empty name
//   SERVER_USER=..., SERVER_PASSWORD=...   the account for server databases
//   SAMPLE=QUILLOMAR               the data source that gets the sales sample when it is created
//                                  (on a server: at the first attachment that finds no VENDA table)
//   SAMPLE_SALES=2000              how many sales the sample holds
//   MIN_FREE_MB=64                 writes to an embedded database are refused ("disco cheio")
//                                  while its disk has less free (disk_room.h); 0: never
//
// Without the file or its keys: QUILLOMAR, the business database and the
// default, is "data/quillomar.fdb", created with the sales sample of 2,000
// sales. Names compare ignoring case.
#include <map>
#include <string>

#include "host/datasource/firebird_connection.h"
#include "platform/config/custom_ini_file.h"

namespace kuv {

struct TDataSourceConfig {
  std::string Name;  // upper case
  TDatabaseAddress Address;
  int SampleSales = 0;  // above 0: created with the sales sample of that many sales
};

class TDataSourceSettings {
 public:
  // From "kuvserver.ini" in the program folder (defaults when it is absent).
  static TDataSourceSettings Load();
  TDataSourceSettings(TCustomIniFile& ini, const std::string& programFolder);

  // nullptr when the name is not configured; the empty name is the default data source.
  const TDataSourceConfig* Find(const std::string& name) const;
  // Raises "Fonte de dados não configurada: " + name.
  const TDataSourceConfig& Get(const std::string& name) const;
  const std::string& DefaultName() const { return defaultName_; }

 private:
  void Add(const std::string& name, const std::string& location, const std::string& programFolder);
  std::map<std::string, TDataSourceConfig> sources_;  // by upper-case name
  std::string defaultName_;
  std::string serverUser_;
  std::string serverPassword_;
  int64_t reserveBytes_ = 0;
};

}  // namespace kuv
