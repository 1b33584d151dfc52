#include "reports/dashboards/items/period_conditions.h"

#include "dimmod/md_processor.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"

namespace kuv::Reports {

namespace {

constexpr uint8_t kGreaterOrEqual = 4;
constexpr uint8_t kLessOrEqual = 3;
// The digit n of "period(n)" as PeriodFunction writes it.
constexpr size_t kPeriodDigit = 7;

void AppendBound(MDModel::TMDConditionList& list, const std::string& attribute, uint8_t comparison, double day) {
  MDModel::TMDCondition& bound = list.AddCondition();
  bound.SetAttribute(attribute);
  bound.SetComparison(comparison);
  bound.SetValue(QuotedDay(day));
  bound.SetLogical(kConditionAnd);
}

}  // namespace

bool NamesPeriod(const MDModel::TMDCondition& condition) {
  return condition.Value().find("period") != std::string::npos;
}

std::string PeriodFunction(int32_t period) { return "period(" + std::to_string(period) + ")"; }

std::string ExpressionBase(const std::string& expression) { return expression.substr(0, expression.find('{')); }

std::string QuotedDay(double date) { return "'" + FormatDateTime("mm/dd/yyyy", date) + "'"; }

void RewritePeriodConditions(MDModel::TMDConditionList& list, const std::function<double()>& today) {
  for (int i = list.Count() - 1; i >= 0; --i) {
    MDModel::TMDCondition& condition = list.Item(i);
    RewritePeriodConditions(condition.Conditions(), today);
    if (!NamesPeriod(condition)) continue;
    const std::string value = condition.Value();
    const int32_t period = StrToInt(value.size() > kPeriodDigit ? value.substr(kPeriodDigit, 1) : std::string());
    double first = 0, last = 0;
    MDModel::PeriodBounds(period, today(), first, last);
    const std::string attribute = condition.Attribute();
    AppendBound(list, attribute, kGreaterOrEqual, first);
    AppendBound(list, attribute, kLessOrEqual, last);
    list.Delete(i);
  }
}

std::string DateRangeCondition(const std::string& expression, const std::string& dateAttribute, double first,
                               double last) {
  return ExpressionBase(expression) + "{f: " + dateAttribute + " >= " + QuotedDay(first) + " AND " + dateAttribute +
         " <= " + QuotedDay(last) + "}";
}

}  // namespace kuv::Reports
