#pragma once
// How a level aggregates a fact: its field's aggregate code
//
//   code  function     code  function
//   0     NULLDUP      5     LAST
//   1     SUM          6     FIRST
//   2     MAX          7     DRANK
//   3     MIN          8     AVG
//   4     RANK         9     LIST
//
// and whether a coarser level may be grouped from a level that holds it with
// the same answer as grouping the base rows: exact sums (0 to 4 decimals, or
// money) add as integers of the fact's scale; an average keeps its sum and
// count in the hidden columns "_SUM_" + name and "_CNT_" + name, of which a
// coarser level adds each; minimum and maximum compose; calculated facts
// (RANK and DRANK expressions among them) are taken FIRST and computed again.
// Floating sums (compensated), NULLDUP, FIRST, LAST and LIST do not compose,
// nor do RANK and DRANK codes without an expression: grouping takes them as
// FIRST, and the first row of a cached level's group is not that of the base.
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv {

class TKUVSymbolDef;

// The aggregate code of an average.
constexpr uint8_t kAvgMeasureKind = 8;

enum class TFactRule : uint8_t { ExactSum, FloatSum, Avg, Min, Max, First, Last, NullDup, ByGroup };

struct TFactPlan {
  TFactRule Rule = TFactRule::NullDup;
  // Decimals of an exact sum or average (4 for money); -1 when floating.
  int32_t Scale = -1;
  bool Composes = false;
  // The function's name as grouping writes it.
  std::string Function;
};

// Raises "Aggregate operations not allowed on non-numeric l_fields: <name>"
// for SUM or AVG of a fact that is not a number. A text's other functions
// and every LIST are grouping's own (ByGroup).
TFactPlan PlanFact(const TKUVSymbolDef& def);

std::string HiddenSumName(std::string_view fact);
std::string HiddenCountName(std::string_view fact);
// "_SUM_..." or "_CNT_...": neither fact nor dimension.
bool IsHiddenColumn(std::string_view name);

}  // namespace kuv
