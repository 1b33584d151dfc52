#include "server/common/runtime/sql_identifier.h"

#include <string>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv {

bool IsSqlIdentifier(std::string_view name) {
  if (name.empty() || name.size() > kMaxSqlIdentifier) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '$') return false;
  return true;
}

void CheckTableName(std::string_view name) {
  if (!IsSqlIdentifier(name)) throw Exception(std::string("Nome de tabela inválido: "_w) + std::string(name));
}

}  // namespace kuv
