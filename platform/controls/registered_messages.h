#pragma once
// Window messages registered by name: every caller of one name, in any
// case, gets the same number, from 0xC000 up, for the life of the process.
#include <cstdint>
#include <string_view>

namespace kuv {

// Raises "Too many registered window messages" past 0xFFFF.
uint32_t RegisterWindowMessage(std::string_view name);

}  // namespace kuv
