#pragma once
// The grouping of a cube level: one record per distinct combination of the
// dimensions, in the order of their values (a null first), each fact
// aggregated as its plan says (fact_plan.h). The records are those grouping
// gives for the same columns, but that sums and averages are exact. Each
// dimension's values get dense codes in their order; a combination's group is
// found in a flat table while the product of the dimensions' value counts is
// at most 2^24, through a hash table beyond. The records are read twice:
// their codes, then, each record's group known, their facts.
#include <memory>
#include <string>
#include <vector>

namespace kuv {

class TkuvRecordset;

// facts: the source's facts, in its field order. An average's hidden sum and
// count are added after the facts, and taken from the source when it has
// them. Raises "Field not found in group()" for a dimension the source lacks.
std::unique_ptr<TkuvRecordset> GroupLevel(TkuvRecordset& source, const std::vector<std::string>& dimensions,
                                          const std::vector<std::string>& facts);

}  // namespace kuv
