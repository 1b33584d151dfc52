/*
 * Takes the filter out of a call's progress text, and builds and recognises the error texts of a
 * filter that fails. Recognition searches for the prefixes that the builders put in front, so a
 * changed prefix changes both sides together.
 */
#include "server/common/security/group_data_filter.h"

#include "platform/text/cp1252.h"

namespace kuv {
namespace {

constexpr std::string_view kProgressPrefix = "FILTER:";
constexpr std::string_view kErrorPrefix = "Filtro de dados do grupo não compila: "_w;
constexpr std::string_view kDatabaseErrorPrefix = "Filtro de dados do grupo falha no banco de dados: "_w;

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

std::string DataFilterOfProgress(const std::string& progress) {
  if (!progress.starts_with(kProgressPrefix)) return {};
  std::string filter = progress.substr(kProgressPrefix.size());
  // A filter of white space alone counts as none; any other is returned as it came, outer spaces
  // included.
  return IsBlank(filter) ? std::string() : filter;
}

std::string DataFilterErrorText(const std::string& filter, const std::string& reason) {
  return std::string(kErrorPrefix) + filter + " (" + reason + ")";
}

std::string DataFilterDatabaseErrorText(const std::string& filter, const std::string& reason) {
  return std::string(kDatabaseErrorPrefix) + filter + " (" + reason + ")";
}

TDataFilterError DataFilterErrorOf(const std::string& message) {
  // The prefix may stand anywhere, since the text may arrive wrapped in another error; Compile
  // wins if both occur.
  if (message.find(kErrorPrefix) != std::string::npos) return TDataFilterError::Compile;
  if (message.find(kDatabaseErrorPrefix) != std::string::npos) return TDataFilterError::Database;
  return TDataFilterError::None;
}

}  // namespace kuv
