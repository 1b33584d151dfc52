#pragma once
// Ordering of names that ignores letter case (Windows-1252), for the
// plug-in's sorted lists.
#include <string>

#include "platform/text/ansi_case.h"

namespace kuv {

struct TAnsiTextLess {
  bool operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }
};

}  // namespace kuv
