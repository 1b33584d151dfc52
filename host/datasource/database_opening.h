#pragma once
// Opening a data source's database, creating an embedded one on first use.
//
// A new database is built under a temporary name ("<file>.new"), without
// forced writes (a crash leaves only the temporary file, built again), and
// renamed into place when complete with forced writes on, under a named mutex for its path, so that no
// process ever opens a half-built database: it holds the DUAL table (one
// column DUAL, one row) that the host's scripts and probes read, and, for the
// sample data source, the sales sample, and whatever the opener's filling adds
// (the system tables and samples), all written before forced writes go on:
// with them on, each of those thousands of pages would be a synchronous write.
#include <functional>
#include <memory>

#include "host/datasource/data_source_settings.h"
#include "host/datasource/firebird_connection.h"

namespace kuv {

using TDatabaseFilling = std::function<void(TFirebirdConnection&)>;
// The filling runs on a new embedded database only, with no transaction running.
std::unique_ptr<TFirebirdConnection> OpenDataSource(const TDataSourceConfig& config, const TDatabaseFilling& fill);
// A database on a server, made by its administrator, gets at its first
// attachment what a new embedded one is built with: the DUAL table, and the
// sales sample for the sample data source, each when it lacks its table.
// The caller holds the data source's schema mutex; the connection has no
// transaction running.
void CompleteServerDatabase(const TDataSourceConfig& config, TFirebirdConnection& connection);

}  // namespace kuv
