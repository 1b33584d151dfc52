#pragma once
// Sort comparisons made for the common key layouts: one or two number fields
// (int32 or double, either direction, nulls last) compared in one call, without walking
// the descriptors and calling a comparer per field. They order exactly as
// CompareKeysDefault does (a null last); any other layout keeps it.
#include <vector>

#include "server/common/recordops/sort_key.h"

namespace kuv {

// A comparison equal to CompareKeysDefault over descs, or null when descs
// have no layout of their own.
TKeyCompare LayoutKeyCompare(const std::vector<TSortFieldDesc>& descs);

}  // namespace kuv
