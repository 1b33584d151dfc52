#include "host/datasource/data_source_pool.h"

#include "host/datasource/database_opening.h"
#include "host/datasource/system_tables.h"

namespace kuv {

TDataSourcePool::~TDataSourcePool() {
  std::lock_guard guard(lock_);
  connections_.clear();
}

TFirebirdConnection& TDataSourcePool::Connection(const std::string& dataSource) {
  const TDataSourceConfig& config = settings_.Get(dataSource);
  TKey key{std::this_thread::get_id(), config.Name};
  {
    std::lock_guard guard(lock_);
    auto it = connections_.find(key);
    if (it != connections_.end()) return *it->second;
  }
  // Opened outside the lock: other threads go on while a database is created;
  // only this thread adds this key.
  auto connection = OpenDataSource(config);
  {
    std::lock_guard tables(tables_lock_);
    if (!with_system_tables_.count(config.Name)) {
      CreateMissingSystemTables(*connection);
      with_system_tables_.insert(config.Name);
    }
  }
  std::lock_guard guard(lock_);
  return *(connections_[key] = std::move(connection));
}

void TDataSourcePool::ReleaseThread() {
  std::map<TKey, std::unique_ptr<TFirebirdConnection>> released;
  std::lock_guard guard(lock_);
  auto id = std::this_thread::get_id();
  for (auto it = connections_.lower_bound({id, std::string()}); it != connections_.end() && it->first.first == id;)
    released.insert(connections_.extract(it++));
}

}  // namespace kuv
