#pragma once
// The non-empty lines of a text: "\n" ends a line and a "\r" before it is dropped.
#include <string>
#include <vector>

namespace kuv {

std::vector<std::string> SplitLines(const std::string& text);

}  // namespace kuv
