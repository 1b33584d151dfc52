#pragma once
// Tests only: what a data grid shows and lists, as field names.
#include <string>
#include <vector>

#include "client/grids/custom_hl_grid.h"
#include "client/grids/db_grid_ex.h"

namespace kuv::test {

// The fields of the shown columns, left to right.
inline std::vector<std::string> ShownFields(const TCustomHLGrid& grid) {
  std::vector<std::string> names;
  for (TColumn* column : grid.VisibleColumns()) names.push_back(column->FieldName());
  return names;
}

// The fields the layout lists for its "Colunas" menu, in the layout's order.
inline std::vector<std::string> ListedFields(const TDBGridEx& grid) {
  std::vector<std::string> names;
  for (const auto& info : grid.FieldList) names.push_back(info.Name);
  return names;
}

}  // namespace kuv::test
