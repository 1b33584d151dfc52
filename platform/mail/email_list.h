#pragma once
// A list of e-mail addresses as the address fields hold it: ";" or ","
// between items, blanks also separating, an item in double quotes keeping
// its blanks (a doubled quote inside stands for one).
#include <string>
#include <string_view>
#include <vector>

namespace kuv {

// The items in order, empty ones left out.
std::vector<std::string> SplitEmailList(std::string_view text);

}  // namespace kuv
