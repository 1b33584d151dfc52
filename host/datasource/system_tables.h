#pragma once
// The tables that the system library keeps in every data source: KPI groups,
// their dimensions and KPIs (kuvmd_*), and the table definitions that the
// host applies (kuvsys_tables, kuvsys_table_fields). Each is created the
// first time a process attaches to the data source and finds it missing;
// keys are identity columns, so "#return(" gives the generated key.
#include <string>
#include <vector>

#include "host/datasource/firebird_connection.h"

namespace kuv {

struct TSystemTable {
  const char* Name;
  const char* Create;  // the statement that creates it
};

const std::vector<TSystemTable>& SystemTables();

// Creates the missing system tables and commits; the connection must have
// no transaction running.
void CreateMissingSystemTables(TFirebirdConnection& connection);

}  // namespace kuv
