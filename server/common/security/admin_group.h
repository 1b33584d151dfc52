#pragma once
// Whether a caller is an administrator, decided here alone: the host, the
// system library and the reports library ask the same question of a group
// name. Group names compare ignoring letter case, as Windows-1252 texts.
#include <string_view>

namespace kuv {

// The administrators' group.
inline constexpr const char* kAdminGroup = "ADMIN";

// Whether a and b name one group (ignoring letter case).
bool SameGroupName(std::string_view a, std::string_view b);
// Whether group is the administrators' group. group is a group's name, the
// last element of its path: a path such as "root\ADMIN" is not a name.
bool IsAdminGroup(std::string_view group);

}  // namespace kuv
