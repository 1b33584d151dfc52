#pragma once
// Names for the columns of a result, none repeated, by the rule joins and
// script results share.
#include <string>
#include <vector>

namespace kuv {

// The names in their order, each made unique: a column whose name earlier
// columns have too is named name + "_" + how many of them there are; a name
// an earlier column took already takes the next free number. Names compare
// without regard to case. ("K", "K", "K") gives ("K", "K_1", "K_2").
std::vector<std::string> DistinctColumnNames(const std::vector<std::string>& names);

}  // namespace kuv
