#pragma once
// Periods in conditions and measure expressions: a right member period(n)
// (1 day, 2 week from Sunday, 3 month, 4 quarter, 5 semester, 6 year)
// becomes the range of days of that period, so a query restricted to this
// month moves with the calendar.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dimmod/md_condition.h"

namespace kuv::Reports {

// The joining code "AND" of conditions.
inline constexpr uint8_t kConditionAnd = 1;

// The comparison code "between".
inline constexpr uint8_t kConditionBetween = 8;

// The date attribute of items that name none.
inline constexpr const char* kDefaultDateAttribute = "data.data.data";

// The code n of a right member that is exactly "period(n)", n from 1 to 6
// (blanks around and letter case ignored); 0 for any other text.
int32_t PeriodCode(std::string_view value);
// The right member names a period.
bool NamesPeriod(const MDModel::TMDCondition& condition);
// "period(" + n + ")".
std::string PeriodFunction(int32_t period);
// The expression before its filter part "{...}".
std::string ExpressionBase(const std::string& expression);
// 'mm/dd/yyyy', quoted.
std::string QuotedDay(double date);
// Replaces, from the last condition to the first and inside nested lists,
// every condition whose right member names a period by two appended ones:
// its left member >= the period's first day and <= its last day (around
// today, asked only when there is one).
void RewritePeriodConditions(MDModel::TMDConditionList& list, const std::function<double()>& today);
// The attribute of the last condition whose left member, upper-cased,
// holds "DATA"; the default date attribute when none does.
std::string ConditionsDateAttribute(const MDModel::TMDConditionList& conditions);
// The measure restricted to the days from first to last of the date attribute.
std::string DateRangeCondition(const std::string& expression, const std::string& dateAttribute, double first,
                               double last);

}  // namespace kuv::Reports
