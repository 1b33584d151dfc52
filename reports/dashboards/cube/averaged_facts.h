#pragma once
// Facts whose rows are averages of groups (a query's avg(x) by its members,
// a KPI's target per period): a total of such rows must divide the sum of
// their sums by the sum of their counts, never average the averages. The
// rows are given to the cube with each averaged fact's sum and count in the
// fact's hidden columns ("_SUM_" + fact, "_CNT_" + fact, fact_plan.h) and
// the fact as an average of them, which every level then keeps exact.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

class TkuvRecordset;

struct TAveragedFact {
  std::string Fact;
  // The source's columns of the sum and the count behind each row's value;
  // the sum may be the fact's own column.
  std::string Sum;
  std::string Count;
};

// The argument of an expression that is one average, "avg(x)" -> "x";
// empty otherwise.
std::string AverageArgument(std::string_view expression);

// The sum divided by the count; null where the count is 0 or either is null.
Variant AverageOf(const Variant& sum, const Variant& count);

// A copy of the source's rows with the hidden columns of each averaged
// fact, the fact's aggregate set to AVG and its value the sum divided by
// the count (AverageOf).
std::unique_ptr<TkuvRecordset> WithAverageParts(TkuvRecordset& source, const std::vector<TAveragedFact>& facts);

}  // namespace kuv
