/*
 * Turns the role byte of each field definition into the names a cross-table works with, by ranking
 * the definitions on display order, sharing their names out by role and joining them into one list
 * whose head becomes the cell field.
 */
#include "client/grids/cross_tab_roles.h"

#include <algorithm>

#include "server/common/defs/custom_symbol_defs.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {

namespace {
enum TCubeRole : uint8_t { crColumn = 1, crRow = 2, crCell = 3, crGroup = 4, crValue = 5 };
}  // namespace

TCrossTabRoles ReadCrossTabRoles(const TKUVCustomSymbolDefs& defs) {
  std::vector<const TKUVSymbolDef*> ordered;
  for (int i = 0; i < defs.Count(); ++i) ordered.push_back(&defs.GetItem(i));
  // The sort is stable, so fields with equal Order keep their definition order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TKUVSymbolDef* a, const TKUVSymbolDef* b) { return a->Order < b->Order; });
  std::vector<std::string> cells, further;
  std::string firstRow, firstColumn;
  TCrossTabRoles roles;
  for (const TKUVSymbolDef* def : ordered) {
    const std::string& name = def->Name();
    switch (def->CubeRole) {
      case crCell: cells.push_back(name); break;
      // The first name fills its own slot; each later one is written into a new entry of the
      // shared list.
      case crRow: (firstRow.empty() ? firstRow : further.emplace_back()) = name; break;
      case crColumn: (firstColumn.empty() ? firstColumn : further.emplace_back()) = name; break;
      case crGroup: roles.GroupFields.push_back(name); break;
      case crValue: roles.ValueFields.push_back(name); break;
      default: break;
    }
  }
  std::vector<std::string> axes = cells;
  for (const std::string& name : {firstRow, firstColumn})
    if (!name.empty()) axes.push_back(name);
  axes.insert(axes.end(), further.begin(), further.end());
  // Group and value names are still returned when no field is a cell or an axis.
  if (axes.empty()) return roles;
  roles.CellField = axes.front();
  // A single name becomes the cell field and leaves no axes.
  roles.Axes.assign(axes.begin() + 1, axes.end());
  return roles;
}

}  // namespace kuv
