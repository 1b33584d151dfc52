/*
 * Makes the Metro theme and gives it over to the chart theme registry.
 */
#include "reports/items/graphs/report_chart_themes.h"

#include <memory>

#include "reports/items/graphs/metro_theme.h"

namespace kuv::Reports {

void RegisterReportChartThemes() { Charts::RegisterChartTheme(std::make_unique<TMetroTheme>()); }

}  // namespace kuv::Reports
