#pragma once
// What a chart item shows: the kind of its series and where its legend
// stands. Both are stored as read: a number outside the named ones is
// kept and written back; it makes no series and leaves the legend where
// it is.
#include <cstdint>

namespace kuv::Reports {

enum TMDGraphLayoutSerieType : int32_t { stBar, stHorzBar, stStackedBar, stStackedBar100, stPie, stLine };
enum TMDGraphLegendPos : int32_t { glpLeft, glpTop, glpRight, glpBottom };

}  // namespace kuv::Reports
