/*
 * Turns period(n) into ranges of days, for conditions and for measure expressions.
 * RewritePeriodConditions recognises a period through PeriodCode, gets its first and last day from
 * PeriodBounds and appends one bound for each. DateRangeCondition writes the same kind of range
 * into a measure's filter part. Both format days through QuotedDay, so dates look alike in either
 * place.
 */
#include "reports/dashboards/items/period_conditions.h"

#include "dimmod/md_processor.h"
#include "platform/values/date_time.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"

namespace kuv::Reports {

namespace {

constexpr uint8_t kGreaterOrEqual = 4;
constexpr uint8_t kLessOrEqual = 3;
constexpr std::string_view kPeriodOpen = "period(";

void AppendBound(MDModel::TMDConditionList& list, const std::string& attribute, uint8_t comparison, double day) {
  MDModel::TMDCondition& bound = list.AddCondition();
  bound.SetAttribute(attribute);
  bound.SetComparison(comparison);
  bound.SetValue(QuotedDay(day));
  bound.SetLogical(kConditionAnd);
}

}  // namespace

int32_t PeriodCode(std::string_view value) {
  const size_t first = value.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return 0;
  const std::string text = AnsiLowerCase(value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1));
  // "period(" + one digit from 1 to 6 + ")": nothing else, so a text
  // constant that holds the word stays a text.
  if (text.size() != kPeriodOpen.size() + 2 || !text.starts_with(kPeriodOpen) || text.back() != ')') return 0;
  // The digit follows the seven characters of "period(", so " PERIOD(3) " is trimmed and lowered
  // to nine characters and gives 3.
  const char digit = text[kPeriodOpen.size()];
  return digit >= '1' && digit <= '6' ? digit - '0' : 0;
}

bool NamesPeriod(const MDModel::TMDCondition& condition) { return PeriodCode(condition.Value()) != 0; }

std::string PeriodFunction(int32_t period) { return "period(" + std::to_string(period) + ")"; }

// Without a brace, find returns npos and the whole expression is kept.
std::string ExpressionBase(const std::string& expression) { return expression.substr(0, expression.find('{')); }

std::string QuotedDay(double date) { return "'" + FormatDateTime("mm/dd/yyyy", date) + "'"; }

void RewritePeriodConditions(MDModel::TMDConditionList& list, const std::function<double()>& today) {
  // Going backwards keeps the positions right: new bounds land at the end, behind i, and Delete(i)
  // shifts only conditions already handled. On 15 March 2024, period(3) becomes >= '03/01/2024'
  // and <= '03/31/2024'.
  for (int i = list.Count() - 1; i >= 0; --i) {
    MDModel::TMDCondition& condition = list.Item(i);
    RewritePeriodConditions(condition.Conditions(), today);
    const int32_t period = PeriodCode(condition.Value());
    if (period == 0) continue;
    double first = 0, last = 0;
    MDModel::PeriodBounds(period, today(), first, last);
    // Copied before the list grows and the condition is deleted.
    const std::string attribute = condition.Attribute();
    AppendBound(list, attribute, kGreaterOrEqual, first);
    AppendBound(list, attribute, kLessOrEqual, last);
    list.Delete(i);
  }
}

std::string ConditionsDateAttribute(const MDModel::TMDConditionList& conditions) {
  std::string attribute = kDefaultDateAttribute;
  for (int i = 0; i < conditions.Count(); ++i)
    if (UpperCaseAscii(conditions.Item(i).Attribute()).find("DATA") != std::string::npos)
      attribute = conditions.Item(i).Attribute();
  return attribute;
}

std::string DateRangeCondition(const std::string& expression, const std::string& dateAttribute, double first,
                               double last) {
  return ExpressionBase(expression) + "{f: " + dateAttribute + " >= " + QuotedDay(first) + " AND " + dateAttribute +
         " <= " + QuotedDay(last) + "}";
}

}  // namespace kuv::Reports
