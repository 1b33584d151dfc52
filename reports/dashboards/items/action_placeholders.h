#pragma once
// "${Attribute}" placeholders of action texts: a link template names the
// attributes whose values of the current row it carries.
#include <string>
#include <string_view>
#include <vector>

namespace kuv::Reports {

// Appends the names of the placeholders, in order. Raises "Unterminated
// ${Attribute} expression" for a "${" without a following "}".
void ParseAttributes(std::string_view text, std::vector<std::string>& names);
// The text with the n-th placeholder replaced by the n-th value, whatever
// its name; raises as ParseAttributes does.
std::string ExpandAttributes(std::string_view text, const std::vector<std::string>& values);

}  // namespace kuv::Reports
