#include "host/datasource/data_source_pool.h"

#include <algorithm>

#include "host/datasource/database_opening.h"
#include "platform/os/named_mutex.h"

namespace kuv {

TDataSourcePool::~TDataSourcePool() {
  std::lock_guard guard(lock_);
  connections_.clear();
}

TFirebirdConnection& TDataSourcePool::Connection(const std::string& dataSource) {
  const TDataSourceConfig& config = settings_.Get(dataSource);
  TKey key{std::this_thread::get_id(), config.Name};
  std::unique_ptr<TFirebirdConnection> lost;  // detached outside the lock
  {
    std::lock_guard guard(lock_);
    auto it = connections_.find(key);
    if (it != connections_.end()) {
      // A lost attachment is replaced between calls, never under a running
      // transaction, whose scopes hold the connection.
      if (!it->second->Lost() || it->second->InTransaction()) return *it->second;
      lost = std::move(it->second);
      connections_.erase(it);
    }
  }
  lost.reset();
  // Opened outside the lock: other threads go on while a database is created;
  // only this thread adds this key.
  auto connection = OpenDataSource(config, [this](TFirebirdConnection& building) { FillSystemTables(building); });
  PrepareSystemTables(config, *connection);
  std::lock_guard guard(lock_);
  return *(connections_[key] = std::move(connection));
}

void TDataSourcePool::PrepareSystemTables(const TDataSourceConfig& config, TFirebirdConnection& connection) {
  std::lock_guard guard(schema_lock_);
  if (prepared_.contains(config.Name)) return;
  // Another process may be making the same database's tables.
  TMutex mutex("KUVHOST_SCHEMA_" + config.Address.Location);
  TMutexLock lock(mutex);
  CompleteServerDatabase(config, connection);
  FillSystemTables(connection);
  prepared_.insert(config.Name);
}

void TDataSourcePool::FillSystemTables(TFirebirdConnection& connection) {
  const std::vector<TSystemTable> tables = ReadSchemaFolder(schema_folder_);
  const std::vector<std::string> created = CreateMissingTables(connection, tables);
  AddMissingColumns(connection, tables);
  InsertSampleReports(connection, samples_folder_);
  // The sample pages go in with the schedule table that names them.
  if (std::find(created.begin(), created.end(), "VIEWLETS_AGENDA") != created.end())
    InsertSamplePortalPages(connection, portal_folder_);
}

void TDataSourcePool::ReleaseThread() {
  std::map<TKey, std::unique_ptr<TFirebirdConnection>> released;
  std::lock_guard guard(lock_);
  auto id = std::this_thread::get_id();
  for (auto it = connections_.lower_bound({id, std::string()}); it != connections_.end() && it->first.first == id;)
    released.insert(connections_.extract(it++));
}

}  // namespace kuv
