#pragma once
// The chart a chart item shows of a data set: the records' labels and
// values as series of points, then the item's theme and set-up.
#include <functional>
#include <memory>

#include "platform/charts/chart.h"

namespace kuv {
class TDataSet;
}

namespace kuv::Reports {

class TMDGraphLayout;

// width x height pixels, filled from every record of the data set (which
// ends after its last record); recordAdvanced runs after each step to the
// next record. Raises the variant conversion error for a value that is not
// a number.
std::unique_ptr<Charts::TChart> FillGraphChart(TMDGraphLayout& graph, TDataSet& dataSet, int width, int height,
                                               const std::function<void(TDataSet&)>& recordAdvanced);

}  // namespace kuv::Reports
