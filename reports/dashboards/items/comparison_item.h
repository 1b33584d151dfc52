#pragma once
// Comparison measures: a copy of a measure over the period before the
// current one (yesterday, last week, ... last year), named with a suffix.
//
//   code  reference date      period  suffix
//   1     today - 1 day       day     " [O]"
//   2     today - 7 days      week    " [SP]"
//   3     today - 1 month     month   " [MP]"
//   4     today - 3 months    quarter " [TP]"
//   5     today - 6 months    semester" [SEMP]"
//   6     today - 12 months   year    " [AP]"
#include <cstdint>
#include <string>

#include "platform/values/date_time.h"

namespace kuv::Reports {

class TMDCustomDataItem;

// The date months later (earlier when negative), calendar-wise: the day
// is cut to the target month's last day; the time of day stays.
TDateTime IncMonth(TDateTime date, int32_t months);

// copy becomes source over the earlier period of code, around today, on
// the date attribute: caption with the suffix, the measure's base
// restricted to that period's days, visible, with source's display
// format and type. A code outside 1-6 raises.
void MakeComparisonItem(int32_t code, TMDCustomDataItem& source, TMDCustomDataItem& copy, TDateTime today,
                        const std::string& dateAttribute);

}  // namespace kuv::Reports
