#pragma once
// The UTF-8 form of an 8-bit Windows-1252 text, whatever the machine's code
// page; the five bytes Windows-1252 leaves unassigned stand for themselves.
#include <string>
#include <string_view>

namespace kuv {

std::string AnsiToUtf8Text(std::string_view text);

}  // namespace kuv
