#pragma once
// The numbers the providers key their items with.
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv {

// The CRC-32 register (from all ones, no final complement) over the text
// with a..z in upper case, as a signed number: "abc" gives 1551695031, ""
// gives -1.
int32_t NameCrc(std::string_view text);
inline std::string NameCrcText(std::string_view text) { return std::to_string(NameCrc(text)); }

}  // namespace kuv
