/*
 * Turns a date into the first and last whole day of the period around it; a kind outside 1 to 6
 * leaves both outputs as the caller set them.
 */
#include <cmath>

#include "dimmod/md_processor.h"
#include "platform/values/date_time.h"

namespace kuv::MDModel {

void PeriodBounds(int kind, double date, double& first, double& last) {
  if (kind < 1 || kind > 6) return;
  const double day = std::floor(date);
  int year = 0, month = 0, d = 0;
  DecodeDate(day, year, month, d);
  // Months of the period that holds the date: its first month and how many.
  auto months = [&](int span) {
    // Integer division finds the period's start: month 8 with span 3 gives 7, so the end is 9.
    const int start = (month - 1) / span * span + 1;
    const int end = start + span - 1;
    first = EncodeDate(year, start, 1);
    last = EncodeDate(year, end, DaysInMonth(year, end));
  };
  switch (kind) {
    case 1:
      first = last = day;
      break;
    case 2:
      first = day - (DayOfWeek(day) - 1);
      last = first + 6;
      break;
    case 3:
      months(1);
      break;
    case 4:
      months(3);
      break;
    case 5:
      months(6);
      break;
    default:
      months(12);
      break;
  }
}

void CurrentPeriodBounds(int kind, double& first, double& last) { PeriodBounds(kind, Date(), first, last); }

}  // namespace kuv::MDModel
