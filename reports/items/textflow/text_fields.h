#pragma once
// Field markers of the text flow: a field is written as 0xAB («), its
// expression and 0xBB (»); a marker runs from a 0xAB to the next 0xBB.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kuv::Reports {

inline constexpr char kFieldOpen = '\xAB';
inline constexpr char kFieldClose = '\xBB';

// «name»
inline std::string FieldMarker(const std::string& name) { return kFieldOpen + name + kFieldClose; }

// Mode 0 clears list and fills it with the fields' names in text order;
// mode 1 writes each field's entry of list (by its number, counted from 0;
// nothing when list is shorter); any other mode writes nothing for a field.
// The text around the fields is copied, less a final line break (the
// editor's paragraph mark, CR or LF). Any number of fields, at any 32-bit
// position.
void ReplaceTextFields(int mode, const std::string& text, std::string& result, std::vector<std::string>& list);

// The name of the field that holds position: scanning back from it for a
// 0xAB (giving up at a 0xBB) and on from it for a 0xBB (giving up at a
// 0xAB); none when either is missing.
std::optional<std::string> FieldAt(const std::string& text, int32_t position);

}  // namespace kuv::Reports
