#pragma once
// The identifiers that the system pastes into SQL (table and column names of
// table definitions, "describe table", "drop table"): a letter or "_", then
// letters, digits, "_" or "$", at most 31 characters. Anything else never
// reaches a statement's text.
#include <string_view>

namespace kuv {

inline constexpr size_t kMaxSqlIdentifier = 31;

bool IsSqlIdentifier(std::string_view name);
// Raises "Nome de tabela inválido: " + name unless name is an identifier.
void CheckTableName(std::string_view name);

}  // namespace kuv
