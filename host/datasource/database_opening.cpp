/*
 * Opens a data source and supplies what its database must contain. A missing embedded file is
 * built under a temporary name and renamed only when complete, so the existence of the final name
 * is the sign that OpenDataSource relies on. Server databases are completed separately by
 * CompleteServerDatabase, table by table, once a connection exists.
 */
#include "host/datasource/database_opening.h"

#include <sys/stat.h>

#include "host/datasource/firebird_client.h"
#include "host/datasource/sales_sample.h"
#include "host/datasource/system_tables.h"
#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/named_mutex.h"

namespace kuv {

namespace {

// Two transactions, because the new table can be used by the INSERT only after the CREATE has been
// committed.
void CreateStandardObjects(TFirebirdConnection& connection) {
  TTransactionScope work(connection);
  connection.ExecuteImmediate("CREATE TABLE DUAL (DUAL INTEGER)");
  work.Commit();
  TTransactionScope fill(connection);
  connection.ExecuteImmediate("INSERT INTO DUAL (DUAL) VALUES (1)");
  fill.Commit();
}

void BuildDatabase(const TDataSourceConfig& config, const TDatabaseFilling& fill) {
  const std::string& path = config.Address.Location;
  if (!ForceDirectories(ExtractFilePath(path))) RaiseLastOSError("Cannot create the folder of " + path);
  TDatabaseAddress building = config.Address;
  building.Location = path + ".new";
  DeleteFile(building.Location);  // left by a process that died while building
  {
    // This block detaches the building connection before the file is attached again for forced
    // writes and then renamed. If a step raises, the final name never appears and the next attempt
    // starts over.
    auto connection = TFirebirdConnection::Create(building);
    CreateStandardObjects(*connection);
    if (config.SampleSales > 0) CreateSalesSample(*connection, config.SampleSales);
    fill(*connection);
  }
  TFirebirdConnection::EnableForcedWrites(building);
  if (!RenameFile(building.Location, path)) RaiseLastOSError("Cannot rename " + building.Location);
}

// The engine's answer when another process has the embedded database open.
bool HeldByAnotherProcess(const EFirebirdError& error) {
  // Recognised by the engine's wording, so the check depends on that text staying the same.
  return error.Message().find("Database already opened with engine instance") != std::string::npos;
}

}  // namespace

void CompleteServerDatabase(const TDataSourceConfig& config, TFirebirdConnection& connection) {
  if (config.Address.Embedded) return;
  if (!TableExists(connection, "DUAL")) CreateStandardObjects(connection);
  if (config.SampleSales > 0 && !TableExists(connection, "VENDA")) CreateSalesSample(connection, config.SampleSales);
}

std::unique_ptr<TFirebirdConnection> OpenDataSource(const TDataSourceConfig& config, const TDatabaseFilling& fill) {
  // The check outside the lock spares ordinary openings the mutex. It is repeated inside because
  // another process may have finished the build while this one waited.
  if (config.Address.Embedded && !FileExists(config.Address.Location)) {
    TMutex mutex("KUVHOST_DATABASE_" + config.Address.Location);
    TMutexLock lock(mutex);
    if (!FileExists(config.Address.Location)) BuildDatabase(config, fill);
  }
  // The file holds the mail accounts' passwords: its owner's only.
  if (config.Address.Embedded && ::chmod(config.Address.Location.c_str(), S_IRUSR | S_IWUSR) != 0)
    RaiseLastOSError("Cannot restrict the access to " + config.Address.Location);
  try {
    return TFirebirdConnection::Attach(config.Address);
  } catch (const EFirebirdError& e) {
    if (config.Address.Embedded && HeldByAnotherProcess(e))
      throw Exception("kuvhost: " + config.Address.Location + " is in use by another process, as a rule a serving "
                      "kuvhost (an embedded database serves one process at a time): stop it, or make the call through "
                      "it with --server HOST:PORT");
    throw;
  }
}

}  // namespace kuv
