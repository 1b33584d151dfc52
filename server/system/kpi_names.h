#pragma once
// Names that the KPI methods derive: the target table of a group and its
// column names, which must fit Firebird's 31-character identifiers.
#include <string>

namespace kuv {

// "kpigroup_" + the group's name in lower case + "_target".
std::string KpiGroupTargetTable(const std::string& groupName);
// Every "." and "/" replaced by "_".
std::string SafeFieldName(const std::string& name);
// A name shorter than 32 characters unchanged; a longer one cut to
// 30 - (digits of position) characters, then "_" and the position: 31 in all.
std::string ShortenFieldName(const std::string& name, int position);

}  // namespace kuv
