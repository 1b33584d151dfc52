/*
 * Decides from a field's definition how a cube level aggregates it. PlanFact takes a row of the
 * rule table by measure code, then adjusts it for the data type and decimals. The name helpers
 * build and recognise the hidden columns that keep an average's sum and count.
 */
#include "reports/dashboards/cube/fact_plan.h"

#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordset/recordset_error.h"

namespace kuv {

namespace {
constexpr std::string_view kSumPrefix = "_SUM_";
constexpr std::string_view kCountPrefix = "_CNT_";
constexpr int32_t kMoneyScale = 4;
constexpr int32_t kExactDecimals = 4;

struct TCodeRule {
  const char* Function;
  TFactRule Rule;
  bool Composes;
};
// A row's position is its measure code, so the order must hold: index 8 has to stay AVG.
constexpr TCodeRule kCodeRules[] = {
    {"NULLDUP", TFactRule::NullDup, false}, {"SUM", TFactRule::ExactSum, true}, {"MAX", TFactRule::Max, true},
    {"MIN", TFactRule::Min, true},          {"RANK", TFactRule::First, false},   {"LAST", TFactRule::Last, false},
    {"FIRST", TFactRule::First, false},     {"DRANK", TFactRule::First, false},  {"AVG", TFactRule::Avg, true},
    {"LIST", TFactRule::ByGroup, false},
};

bool IsNumberLetter(char letter) { return std::string_view("NMDHT+").find(letter) != std::string_view::npos; }
}  // namespace

TFactPlan PlanFact(const TKUVSymbolDef& def) {
  TFactPlan plan;
  if (!def.Expression.empty()) {
    // Computed again from its expression wherever it is read.
    plan.Rule = TFactRule::First;
    plan.Function = "FIRST";
    plan.Composes = true;
    return plan;
  }
  // A code past the end of the table is planned as NULLDUP.
  const TCodeRule& code = def.MeasureKind < std::size(kCodeRules) ? kCodeRules[def.MeasureKind] : kCodeRules[0];
  plan.Rule = code.Rule;
  plan.Function = code.Function;
  plan.Composes = code.Composes;
  bool number = IsNumberLetter(def.DataType());
  bool summed = plan.Rule == TFactRule::ExactSum || plan.Rule == TFactRule::Avg;
  if (summed && !number) {
    throw EkuvRecordsetError("Aggregate operations not allowed on non-numeric l_fields: " + def.Name());
  }
  // Only the rule changes: MAX of a text keeps its function name, which grouping needs, and its
  // Composes flag.
  if (!number) plan.Rule = TFactRule::ByGroup;
  if (!summed) return plan;
  if (def.DataType() == kTypeMoney) plan.Scale = kMoneyScale;
  else if ((def.DataType() == kTypeNumber || def.DataType() == kTypeAutoInc) && def.Decimals() <= kExactDecimals) plan.Scale = def.Decimals();
  // A number with 7 decimals still has Scale -1 here: SUM becomes FloatSum, while AVG keeps its
  // rule and only stops composing.
  if (plan.Scale < 0) {
    if (plan.Rule == TFactRule::ExactSum) plan.Rule = TFactRule::FloatSum;
    plan.Composes = false;
  }
  return plan;
}

std::string HiddenSumName(std::string_view fact) { return std::string(kSumPrefix) + std::string(fact); }
std::string HiddenCountName(std::string_view fact) { return std::string(kCountPrefix) + std::string(fact); }

// A name shorter than a prefix compares unequal, as substr stops at its end.
bool IsHiddenColumn(std::string_view name) {
  return name.substr(0, kSumPrefix.size()) == kSumPrefix || name.substr(0, kCountPrefix.size()) == kCountPrefix;
}

}  // namespace kuv
