#pragma once
// The host's attachments: one per worker thread and data source, opened on
// the thread's first use of that data source (creating an embedded database
// on first use) and kept for the thread's later calls. An attachment is used
// only by its thread; transactions are per call (TTransactionScope). The
// first attachment to a data source in a process creates the system tables
// it lacks and inserts the sample reports it never had (sample_reports.h),
// and the sample portal pages with the schedule table (sample_portal_pages.h);
// other threads' first attachments to it wait until that is done.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "host/datasource/data_source_settings.h"
#include "host/datasource/firebird_connection.h"
#include "host/datasource/sample_portal_pages.h"
#include "host/datasource/sample_reports.h"
#include "host/datasource/system_tables.h"

namespace kuv {

class TDataSourcePool {
 public:
  explicit TDataSourcePool(TDataSourceSettings settings, std::string schemaFolder = SystemTablesFolder(),
                           std::string samplesFolder = SampleReportsFolder(),
                           std::string portalFolder = SamplePortalFolder())
      : settings_(std::move(settings)),
        schema_folder_(std::move(schemaFolder)),
        samples_folder_(std::move(samplesFolder)),
        portal_folder_(std::move(portalFolder)) {}
  ~TDataSourcePool();  // detaches every attachment
  TDataSourcePool(const TDataSourcePool&) = delete;
  TDataSourcePool& operator=(const TDataSourcePool&) = delete;

  // The calling thread's attachment to a data source (the empty name is the
  // default one). A name that is not configured raises "Fonte de dados não
  // configurada: " + name.
  TFirebirdConnection& Connection(const std::string& dataSource);
  // Detaches the calling thread's attachments, for a worker thread that ends.
  void ReleaseThread();

  const TDataSourceSettings& Settings() const { return settings_; }

 private:
  using TKey = std::pair<std::thread::id, std::string>;
  void PrepareSystemTables(const TDataSourceConfig& config, TFirebirdConnection& connection);
  // The system tables the database lacks (and the columns its tables lack),
  // the samples it never had.
  void FillSystemTables(TFirebirdConnection& connection);

  TDataSourceSettings settings_;
  std::string schema_folder_;
  std::string samples_folder_;
  std::string portal_folder_;
  std::mutex schema_lock_;          // held while a data source's system tables are made
  std::set<std::string> prepared_;  // data sources whose system tables are made
  std::mutex lock_;
  std::map<TKey, std::unique_ptr<TFirebirdConnection>> connections_;
};

}  // namespace kuv
