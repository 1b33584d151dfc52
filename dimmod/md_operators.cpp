/*
 * Translates operators and forcing kinds between their texts and the small codes the model stores.
 * The operator codes are positions in two tables, so one table serves both directions. Unknown
 * operator texts raise, while unknown codes give an empty text and unknown forcing texts give 0.
 */
#include "dimmod/md_operators.h"

#include <array>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

// The order is the code: it must follow the co constants, and moving an entry changes what stored
// codes mean.
constexpr std::array<std::string_view, kComparisonCount> kComparisons = {
    "=", "<", ">", "<=", ">=", "<>", "in", "not in", "between", "is", "is not", "exists", "not exists"};
constexpr std::array<std::string_view, 3> kLogicals = {"", "AND", "OR"};
constexpr uint8_t kFirstWordOperator = coIn;
constexpr uint8_t kFieldTypeDateTime = 11;

}  // namespace

uint8_t ComparisonOperatorIndex(std::string_view text) {
  for (size_t i = 0; i < kComparisons.size(); ++i)
    if (kComparisons[i] == text) return static_cast<uint8_t>(i);
  throw Exception("Comparison operator " + std::string(text) + " not supported");
}

uint8_t LogicalOperatorIndex(std::string_view text) {
  for (size_t i = 0; i < kLogicals.size(); ++i)
    if (SameTextAscii(kLogicals[i], text)) return static_cast<uint8_t>(i);
  throw Exception("Logical operator " + std::string(text) + " not supported");
}

std::string_view ComparisonOperatorText(uint8_t code) {
  return code < kComparisons.size() ? kComparisons[code] : std::string_view();
}

std::string ComparisonOperatorSQL(uint8_t code) {
  const std::string symbol(ComparisonOperatorText(code));
  // Word operators need spaces to stay apart from their operands: "<=" is returned as it is, "in"
  // as " in ".
  return code < kFirstWordOperator ? symbol : " " + symbol + " ";
}

std::string_view LogicalOperatorText(uint8_t code) {
  return code < kLogicals.size() ? kLogicals[code] : std::string_view();
}

// Answers 1 for the two list operators, 2 for a range, 3 for a range of date-times and 0 for the
// rest.
uint8_t ValueForm(uint8_t comparison, uint8_t fieldType) {
  if (comparison == coIn || comparison == coNotIn) return 1;
  if (comparison == coBetween) return fieldType == kFieldTypeDateTime ? 3 : 2;
  return 0;
}

uint8_t ForcedKindOf(std::string_view text) {
  if (SameTextAscii(text, "always")) return 1;
  if (SameTextAscii(text, "connect")) return 2;
  return 0;
}

std::string_view ForcedKindName(uint8_t kind) {
  switch (kind) {
    case 1:
      return "always";
    case 2:
      return "connect";
    default:
      return "none";
  }
}

}  // namespace kuv::MDModel
