#pragma once
// The lines of a text: "\n" ends a line, a "\r" before it is dropped and a
// final line break opens no further line. Empty lines are dropped unless kept.
#include <string>
#include <vector>

namespace kuv {

std::vector<std::string> SplitLines(const std::string& text, bool keepEmpty = false);

}  // namespace kuv
