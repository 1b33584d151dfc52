#pragma once
// The host's attachments: one per worker thread and data source, opened on
// the thread's first use of that data source (creating an embedded database
// on first use, and the system tables of system_tables.h when the process
// first attaches to it) and kept for the thread's later calls. An attachment is used
// only by its thread; transactions are per call (TTransactionScope).
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "host/datasource/data_source_settings.h"
#include "host/datasource/firebird_connection.h"

namespace kuv {

class TDataSourcePool {
 public:
  explicit TDataSourcePool(TDataSourceSettings settings) : settings_(std::move(settings)) {}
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
  TDataSourceSettings settings_;
  std::mutex lock_;
  std::map<TKey, std::unique_ptr<TFirebirdConnection>> connections_;
  std::mutex tables_lock_;                  // one thread at a time creates system tables
  std::set<std::string> with_system_tables_;  // data sources checked by this process
};

}  // namespace kuv
