#pragma once
// Quoted value lists: the cross values of a cross table and the per-value
// results stored beside them ("array_" fields), and the break choices of a
// report's parameters. Items are quoted or bare, separated by commas or
// blanks; every text is accepted.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/variant.h"

namespace kuv::Reports {

// The one list reader. Items are numbered from 0; those within fromIndex
// ... toIndex (-1: open on that side) are added, each without its first
// skip characters. An unterminated quoted item runs to the end; a quote
// inside a bare item starts a quoted item and drops the bare characters.
void SplitQuotedList(std::string_view text, std::vector<std::string>& list, int32_t fromIndex, char quoteChar,
                     int32_t skip, int32_t toIndex);
// The double-quoted items within the bounds.
std::vector<std::string> ParseQuotedList(std::string_view text, int32_t fromIndex = -1, int32_t toIndex = -1);
// All single-quoted items; double quotes are ordinary characters there.
std::vector<std::string> ParseSingleQuotedList(std::string_view text);
// The index-th (from 0) double-quoted item, or an empty string. The text
// goes to the debug output when the item is found.
Variant QuotedItem(std::string_view text, int32_t index);

}  // namespace kuv::Reports
