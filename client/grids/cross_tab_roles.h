#pragma once
// The cross-table roles of a nested record's fields (the cross-table byte
// of each definition): 1 a column axis, 2 a row axis, 3 the cell, 4 a group
// field (the row grid shows one row per distinct combination), 5 a value
// field (one extra column, one value per grid row). Any other byte means
// no role.
//
// The axis list is the role-3 fields in display order, then the first
// role-2 field, the first role-1 field, and every further role-1 or role-2
// field in display order. Its first name is the cell field; the rest are
// the axes: axis 0 gives the rows, axis 1 the columns, later axes are
// filters in the header.
#include <string>
#include <vector>

namespace kuv {

class TKUVCustomSymbolDefs;

struct TCrossTabRoles {
  std::string CellField;
  std::vector<std::string> Axes;
  std::vector<std::string> GroupFields;
  std::vector<std::string> ValueFields;
};

TCrossTabRoles ReadCrossTabRoles(const TKUVCustomSymbolDefs& defs);

}  // namespace kuv
