#pragma once
// The chart themes of the reports library, registered by its start
// routine before the page-item factories: TMetroTheme ("Metro").
namespace kuv::Reports {

void RegisterReportChartThemes();

}  // namespace kuv::Reports
