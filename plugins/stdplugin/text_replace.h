#pragma once
#include <string>
#include <string_view>

namespace kuv {

// Every occurrence of from (letter case ignored when asked, Windows-1252)
// replaced by to, left to right, without rescanning what was put in.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase = false);

// Q(x): the text between double quotes, as command lists write values.
inline std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace kuv
