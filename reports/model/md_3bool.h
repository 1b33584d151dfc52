#pragma once
// TMD3Bool: a Boolean that may be "not set", and its text: "False", "True",
// and the empty text for vlNone.
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv::Reports {

enum TMD3Bool : uint8_t { vlFalse = 0, vlTrue = 1, vlNone = 2 };

std::string MD3BoolToText(TMD3Bool value);
// "vl" + text against the names, ignoring ASCII case; the empty text and
// any text that names none read vlNone.
TMD3Bool TextToMD3Bool(std::string_view text);

}  // namespace kuv::Reports
