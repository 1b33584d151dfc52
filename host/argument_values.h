#pragma once
// Values given on the command line as name=value, typed by their look:
//   -?digits (up to 18)           integer (32-bit, or 64-bit when larger)
//   -?digits.digits[E[+-]digits]  floating number
//   yyyy-mm-dd[Thh:nn[:ss]]       date (and time)
//   anything else                 text; a value in single quotes is always text
#include <string>

#include "host/host_calls.h"

namespace kuv {

// A value that looks like a number or a date but is none (out of range, no
// such day) raises "kuvhost: NAME: number out of range: TEXT" or
// "kuvhost: NAME: not a date: TEXT".
Variant ParseArgumentValue(const std::string& name, const std::string& text);
// "name=value" -> (name, typed value); raises when there is no "=" or no name.
std::pair<std::string, Variant> ParseArgument(const std::string& argument);

}  // namespace kuv
