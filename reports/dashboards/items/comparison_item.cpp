/*
 * Derives a comparison measure from a code. The code picks a table row whose shift moves today
 * back to a reference date, PeriodBounds turns that date into a first and last day, and these
 * restrict the copy's expression.
 */
#include "reports/dashboards/items/comparison_item.h"

#include <algorithm>
#include <cmath>

#include "dimmod/md_processor.h"
#include "platform/core/exception.h"
#include "reports/dashboards/items/period_conditions.h"
#include "reports/model/md_data_item.h"

namespace kuv::Reports {

namespace {

struct TComparison {
  int32_t Days;    // days back, when Months is 0
  int32_t Months;  // months back
  const char* Suffix;
};

constexpr TComparison kComparisons[] = {
    {1, 0, " [O]"}, {7, 0, " [SP]"}, {0, 1, " [MP]"}, {0, 3, " [TP]"}, {0, 6, " [SEMP]"}, {0, 12, " [AP]"},
};

}  // namespace

TDateTime IncMonth(TDateTime date, int32_t months) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  // Counts months from year 0 so that year borders need no special case: March 2024 less one is
  // 24290 - 1 = 24289, which is year 2024, remainder 1, February. The 31st is then cut to the
  // 29th.
  const int32_t index = year * 12 + (month - 1) + months;
  year = index / 12;
  month = index % 12 + 1;
  const double time = date - std::floor(date);
  return EncodeDate(year, month, std::min(day, DaysInMonth(year, month))) + time;
}

void MakeComparisonItem(int32_t code, TMDCustomDataItem& source, TMDCustomDataItem& copy, TDateTime today,
                        const std::string& dateAttribute) {
  if (code < 1 || code > 6) throw Exception("Comparison code " + std::to_string(code) + " is not 1 to 6");
  // The same code goes to PeriodBounds, so the table rows must stay in code order.
  const TComparison& comparison = kComparisons[code - 1];
  const TDateTime reference = comparison.Months ? IncMonth(today, -comparison.Months) : today - comparison.Days;
  double first = 0, last = 0;
  MDModel::PeriodBounds(code, reference, first, last);
  copy.SetCaption(source.GetCaption() + comparison.Suffix);
  copy.SetExpression(DateRangeCondition(source.GetExpression(), dateAttribute, first, last));
  copy.SetExprType(source.GetExprType());
  copy.Visible = true;
  copy.SetDisplayFormat(source.GetDisplayFormat());
}

}  // namespace kuv::Reports
