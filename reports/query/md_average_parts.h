#pragma once
// The hidden members behind each average of a query: for every fact member
// `avg(x)`, members `sum(x)` and `count(x)` that no caller shows, so that
// totals over the grouped result divide sums by counts instead of taking a
// mean of means. Matrices and cube documents share it.
#include <vector>

#include "dimmod/md_processor.h"
#include "reports/dashboards/cube/averaged_facts.h"

namespace kuv::Reports {

// Adds the hidden members of the query's averages (those it held before the
// call, each column once) and answers each average's column with theirs.
std::vector<TAveragedFact> AddAverageParts(MDModel::TMDProcessor& query);

}  // namespace kuv::Reports
