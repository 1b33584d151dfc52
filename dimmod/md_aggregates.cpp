/*
 * Turns aggregation and running-function codes into SQL by putting an expression into the format
 * found at the code's position, and turns kind names back into codes. The tables are constant and
 * a code is simply an index, so moving a row changes the meaning of the ak constants and of stored
 * codes.
 */
#include "dimmod/md_aggregates.h"

#include <array>

#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

constexpr std::array<TAggOpMap, kAggregationCount> kAggregations = {{
    {"none", "%s"},
    {"", "%s"},
    {"sum", "sum(%s)"},
    {"count", "count(%s)"},
    {"countd", "count(distinct %s)"},
    {"max", "max(%s)"},
    {"min", "min(%s)"},
    {"avg", "avg(cast(%s as double precision))"},  // never cut to an integer or a scale
    {"rank", ""},
    {"union", "none(%s)"},
    {"literal", "none(%s)"},
    {"rsum", ""},
    {"drank", ""},
    {"list", "list(distinct %s)"},
    {"drsum", ""},
    {"collection", ""},
}};
constexpr std::array<std::string_view, 6> kRunning = {"", "rank(%s)", "rsum(%s)", "drank(%s)", "%s", "drsum(%s)"};
constexpr TAggOpMap kNoKind{};

// Replaces just the first "%s", so one inside the expression survives. An empty format gives an
// empty result.
std::string Applied(std::string_view format, std::string_view expression) {
  std::string out(format);
  const auto at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, expression);
  return out;
}

}  // namespace

const TAggOpMap& AggregationKind(uint8_t code) { return code < kAggregations.size() ? kAggregations[code] : kNoKind; }

// An empty name matches the entry at 1, not the fallback 0.
uint8_t AggregateKindOf(std::string_view name) {
  if (SameTextAscii(name, "prompt")) return akLiteral;
  for (size_t i = 0; i < kAggregations.size(); ++i)
    if (SameTextAscii(kAggregations[i].Name, name)) return static_cast<uint8_t>(i);
  return 0;
}

uint8_t ReaggregateKindOf(uint8_t code) {
  switch (code) {
    case 2:
    // Partial counts of 4 and 6 rows must give 10, so counts are summed.
    case 3:
      return 2;
    case 5:
    case 6:
      return code;
    default:
      return 0;
  }
}

std::string AggregateFormat(std::string_view expression, uint8_t code) {
  return Applied(AggregationKind(code).Format, expression);
}

std::string RunningFormat(std::string_view expression, uint8_t code) {
  return code < kRunning.size() ? Applied(kRunning[code], expression) : std::string();
}

}  // namespace kuv::MDModel
