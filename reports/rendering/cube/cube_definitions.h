#pragma once
// The cube component's definitions for a query result, from the result's
// field definitions: dimensions for the fields on an axis, facts and
// calculated facts for the numeric fields (plain sums, ranks, running sums
// and calculated measures), the grid's fact views with the "non_leaf" cell
// style, a count fact when there is no other, and the display texts of
// ordering-prefixed members without their prefix.
#include <cstdint>
#include <vector>

#include "reports/dashboards/cube/averaged_facts.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

class TkuvCubeControl;

// The button face colour of the platform's standard scheme (0x00BBGGRR),
// the background of the cells that are no leaf.
inline constexpr uint32_t kButtonFaceColor = 0x00F0F0F0;

// Deactivates the control and replaces its definitions; the rows are
// loaded afterwards. Each average given is written as its sum over its
// count, two hidden facts ("_SUM_" and "_CNT_" + its name) over the fields
// of its parts, so that every level divides sums by counts.
void DefineCube(TkuvCubeControl& control, TkuvRecordset& result, const std::vector<TAveragedFact>& averages = {});

}  // namespace kuv::Reports
