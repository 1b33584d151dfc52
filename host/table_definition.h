#pragma once
// Applying a stored table definition (kuvsys_tables, kuvsys_table_fields) to
// the physical table, in the connection's running transaction: the table is
// created, or altered to exactly the stored columns (missing ones added,
// others dropped, changed types retyped). Names must be SQL identifiers.
//
// | code | column type                                |
// |------|--------------------------------------------|
// | 1    | varchar(size); size 0: blob sub_type text  |
// | 3    | integer                                    |
// | 5    | boolean                                    |
// | 6    | double precision                           |
// | 7    | numeric(18,4)                              |
// | 9    | date                                       |
// | 10   | time                                       |
// | 11   | timestamp                                  |
// | 15   | blob                                       |
// | 16   | blob sub_type text                         |
#include <string>

#include "host/datasource/firebird_connection.h"

namespace kuv {

// The column type of a definition's type code and size; raises
// "Unsupported field type " + code for any other code.
std::string ColumnTypeOfCode(int32_t code, int32_t size);

void ApplyTableDefinition(TFirebirdConnection& connection, const std::string& table);

}  // namespace kuv
