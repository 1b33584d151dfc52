#pragma once
// The running value of a LIST aggregate: the distinct texts of a group in
// the order they first came, each held after its uint32 length (a text may
// itself hold the "," that joins them in the end).
#include <string>
#include <string_view>

namespace kuv {

// Adds the text unless the items hold it already.
void AddListItem(std::string& items, std::string_view text);
// The items joined by ",".
std::string JoinListItems(std::string_view items);

}  // namespace kuv
