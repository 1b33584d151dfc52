#include "dimmod/md_sql_literal.h"

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

std::string SqlLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

const std::string& CheckPromptName(const std::string& name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  bool valid = !name.empty() && letter(name[0]);
  for (char c : name) valid = valid && (letter(c) || (c >= '0' && c <= '9'));
  if (!valid) throw Exception(std::string("Nome de prompt inválido: "_w) + name);
  return name;
}

}  // namespace kuv::MDModel
