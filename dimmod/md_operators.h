#pragma once
// The comparison and logical operators of the model's conditions, numbered
// by their position in fixed tables (the number is what is stored), and the
// forced kinds of relations.
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv::MDModel {

// Comparison codes: = < > <= >= <> in, not in, between, is, is not, exists, not exists.
inline constexpr uint8_t coEqual = 0;
inline constexpr uint8_t coIn = 6;
inline constexpr uint8_t coNotIn = 7;
inline constexpr uint8_t coBetween = 8;
inline constexpr uint8_t coExists = 11;
inline constexpr uint8_t coNotExists = 12;
inline constexpr uint8_t kComparisonCount = 13;

// "exists" and "not exists": the condition stands for a sub-query.
inline bool IsExistsTest(uint8_t comparison) { return comparison == coExists || comparison == coNotExists; }
// Logical codes: none (the first condition), AND, OR.
inline constexpr uint8_t loNone = 0;
inline constexpr uint8_t loAnd = 1;
inline constexpr uint8_t loOr = 2;

// Exact match; raises "Comparison operator <text> not supported".
uint8_t ComparisonOperatorIndex(std::string_view text);
// ASCII case-insensitive; raises "Logical operator <text> not supported".
uint8_t LogicalOperatorIndex(std::string_view text);
// The symbol as the table writes it; empty outside the table.
std::string_view ComparisonOperatorText(uint8_t code);
// Codes 0..5 the symbol, the words with a blank on each side.
std::string ComparisonOperatorSQL(uint8_t code);
std::string_view LogicalOperatorText(uint8_t code);
// 1 a list of values (in, not in), 2 a range (between), 3 a date-time
// range (between over field type 11), 0 one value.
uint8_t ValueForm(uint8_t comparison, uint8_t fieldType);

// "always" 1, "connect" 2 (any case), else 0; and back ("none" for 0).
uint8_t ForcedKindOf(std::string_view text);
std::string_view ForcedKindName(uint8_t kind);

}  // namespace kuv::MDModel
