/*
 * Derives table and column names by plain string work, without looking at the database, so the
 * same input gives the same name on every call.
 */
#include "server/system/kpi_names.h"

#include <algorithm>

#include "platform/text/ansi_case.h"

namespace kuv {

std::string KpiGroupTargetTable(const std::string& groupName) {
  return "kpigroup_" + AnsiLowerCase(groupName) + "_target";
}

std::string SafeFieldName(const std::string& name) {
  std::string safe = name;
  std::replace_if(safe.begin(), safe.end(), [](char c) { return c == '.' || c == '/'; }, '_');
  return safe;
}

std::string ShortenFieldName(const std::string& name, int position) {
  constexpr size_t kIdentifierLength = 31;
  if (name.size() <= kIdentifierLength) return name;
  std::string suffix = "_" + std::to_string(position);
  // At position 12 the suffix "_12" takes 3 characters, so 28 of the name remain.
  return name.substr(0, kIdentifierLength - suffix.size()) + suffix;
}

}  // namespace kuv
