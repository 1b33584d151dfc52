#pragma once
// The aggregation kinds of measures (codes 0..15) and the running functions
// (codes 1..5), with the SQL each writes around an expression.
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv::MDModel {

struct TAggOpMap {
  std::string_view Name;
  std::string_view Format;  // "%s" takes the expression; empty: the kind writes nothing
};

inline constexpr uint8_t kAggregationCount = 16;
inline constexpr uint8_t akSum = 2;
inline constexpr uint8_t akCountDistinct = 4;
inline constexpr uint8_t akMin = 6;
inline constexpr uint8_t akAvg = 7;
inline constexpr uint8_t akLiteral = 10;
inline constexpr uint8_t akList = 13;

// The table entry of a code; an empty entry outside the table.
const TAggOpMap& AggregationKind(uint8_t code);
// "prompt" 10, else the first kind of that name (any case), else 0.
uint8_t AggregateKindOf(std::string_view name);
std::string AggregateFormat(std::string_view expression, uint8_t code);
// The kind that combines rows already aggregated with code into coarser
// groups: sums and counts add up, extremes stay extremes; 0 for kinds whose
// partial results cannot be combined (distinct counts, averages, lists).
uint8_t ReaggregateKindOf(uint8_t code);
// Codes 1 rank, 2 rsum, 3 drank, 4 the expression, 5 drsum; others empty.
std::string RunningFormat(std::string_view expression, uint8_t code);

}  // namespace kuv::MDModel
