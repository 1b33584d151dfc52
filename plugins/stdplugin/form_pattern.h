#pragma once
// Form keys are a unit name, "." and a class name ("standard.tdataedit").
#include <string_view>

namespace kuv {

// Each side splits at its first "." (without one, the unit part is empty);
// a part matches when equal ignoring case, or when the pattern's part is
// exactly "*". Only the pattern holds "*".
bool MatchFormPattern(std::string_view pattern, std::string_view formKey);

}  // namespace kuv
