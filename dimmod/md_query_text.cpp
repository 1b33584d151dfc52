/*
 * Writes a query definition out as text, and carries its special levels to lines and back.
 * SelectTextOf and SpecialLevelsText only read the query, while AddSpecialLevels changes it, line
 * by line. These last two share one format, a tab before each expression and a newline after each
 * level, so a change to one must be matched in the other.
 */
#include "dimmod/md_query_text.h"

#include <algorithm>

#include "dimmod/md_query_def.h"
#include "dimmod/md_query_member.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

constexpr char kSeparator = '\t';

// The pieces of a line between its separators.
TStringList Pieces(std::string_view line) {
  TStringList pieces;
  for (size_t at = 0;;) {
    const size_t end = line.find(kSeparator, at);
    pieces.emplace_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    // The last piece is added even when empty, so a line gives at least one piece and
    // AddSpecialLevels can call front().
    if (end == std::string_view::npos) return pieces;
    at = end + 1;
  }
}

// An alias as the language reads it: a quoted string, with the quote it does not hold.
std::string QuotedAlias(const std::string& alias) {
  const char quote = alias.find('"') == std::string::npos ? '"' : '\'';
  return quote + alias + quote;
}
}  // namespace

std::string SelectTextOf(const TMDQueryDef& query) {
  std::string text = query.Distinct ? "select distinct " : "select ";
  // The comma depends on what was written, not on the member's position: skipped leading members
  // would otherwise leave one after "select ".
  bool first = true;
  for (const TMDQueryMember* member : query.Members) {
    if (member->AutoAdded || member->ParentMember) continue;
    text += (first ? "" : ", ") + member->RawExpression;
    if (!member->Alias.empty()) text += " as " + QuotedAlias(member->Alias);
    first = false;
  }
  return text;
}

}  // namespace kuv::MDModel

namespace kuv::MDModel {

std::string SpecialLevelsText(const TMDQueryDef& query) {
  std::string text;
  for (const TSpecialLevelAttrs& level : query.SpecialLevelAttrs) {
    text += level.Name;
    for (const std::string& expression : level.Values) {
      // A tab would split one expression in two when read back, and a newline would start another
      // level.
      if (expression.find_first_of("\t\r\n") != std::string::npos)
        throw Exception(std::string("Expressão de nível especial inválida: "_w) + expression);
      text += kSeparator + expression;
    }
    text += "\n";
  }
  return text;
}

void AddSpecialLevels(TMDQueryDef& query, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    TStringList pieces = Pieces(text.substr(at, end - at));
    at = end + 1;
    // Copied, since the erase below destroys the first piece. A blank line gives an empty name,
    // which is refused.
    const std::string name = pieces.front();
    if (!SameTextAscii(name, "_break") && !SameTextAscii(name, "_line"))
      throw Exception(std::string("Nível especial inválido: "_w) + name);
    pieces.erase(pieces.begin());
    query.AddSpecialLevelAttrs(name, pieces);
  }
}

}  // namespace kuv::MDModel
