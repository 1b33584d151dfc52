/*
 * Turns the distance between two dates counted in days into whole seconds, then into a Portuguese
 * age text in which the largest fitting unit wins and the remainder is dropped.
 */
#include "reports/dashboards/items/dash_item_age.h"

#include <cmath>
#include <cstdint>

#include "platform/text/cp1252.h"

namespace kuv::Reports {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerMinute = 60;

std::string Counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

std::string Age(int64_t seconds) {
  if (seconds >= kSecondsPerDay) return Counted(seconds / kSecondsPerDay, " dia", " dias");
  if (seconds >= kSecondsPerHour) return Counted(seconds / kSecondsPerHour, " hora", " horas");
  if (seconds / kSecondsPerMinute > 1) return std::to_string(seconds / kSecondsPerMinute) + " minutos";
  return " 1 minuto";
}

}  // namespace

std::string DashItemAgeText(double serverNow, double refreshDate) {
  if (refreshDate == 0) return {};
  // The sign is dropped, so a refresh date ahead of the server's clock counts the same. Rounding
  // keeps floating-point noise from cutting a full unit short: 0.5 days gives 43200 seconds, hence
  // 12 hours.
  const auto seconds = static_cast<int64_t>(std::llround(std::fabs(serverNow - refreshDate) * kSecondsPerDay));
  return std::string(" (Há "_w) + Age(seconds) + ")";
}

}  // namespace kuv::Reports
