#include "dimmod/md_query_text.h"

#include "dimmod/md_query_def.h"
#include "dimmod/md_query_member.h"

namespace kuv::MDModel {

namespace {
// An alias as the language reads it: a quoted string, with the quote it does not hold.
std::string QuotedAlias(const std::string& alias) {
  const char quote = alias.find('"') == std::string::npos ? '"' : '\'';
  return quote + alias + quote;
}
}  // namespace

std::string SelectTextOf(const TMDQueryDef& query) {
  std::string text = query.Distinct ? "select distinct " : "select ";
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
