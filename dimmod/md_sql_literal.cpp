/*
 * Quotes and checks text on its way into SQL: one function builds a quoted constant, the other two
 * test their input character by character and hold no state.
 */
#include "dimmod/md_sql_literal.h"

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

// O'Neil becomes 'O''Neil', and an empty text becomes ''.
std::string SqlLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

bool IsSqlNumber(std::string_view text) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t count = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    count += digits();
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, "-" and "." do not.
  if (count == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  // Unread characters refuse the text: "12a" stops at 2 of 3.
  return i == text.size();
}

const std::string& CheckPromptName(const std::string& name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  bool valid = !name.empty() && letter(name[0]);
  for (char c : name) valid = valid && (letter(c) || (c >= '0' && c <= '9'));
  if (!valid) throw Exception(std::string("Nome de prompt inválido: "_w) + name);
  return name;
}

}  // namespace kuv::MDModel
