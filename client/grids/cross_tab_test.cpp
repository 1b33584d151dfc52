#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/grids/cross_tab_roles.h"
#include "client/grids/cross_tab_totals.h"
#include "platform/controls/string_grid.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {
namespace {

struct TRoleField {
  const char* Name;
  uint8_t Role;
  uint16_t Order;
};

TEST(CrossTabRoles, CellsThenTheFirstRowAndColumnAxesThenTheRest) {
  struct TCase {
    const char* Name;
    std::vector<TRoleField> Fields;
    std::string Cell;
    std::vector<std::string> Axes, Groups, Values;
  } cases[] = {
      {"one of each: rows follow role 2, columns role 1",
       {{"COR", 1, 3}, {"TAMANHO", 2, 2}, {"QTD", 3, 4}}, "QTD", {"TAMANHO", "COR"}, {}, {}},
      {"display order, not field order, ranks the cells",
       {{"B", 3, 5}, {"A", 3, 1}, {"L", 2, 2}, {"C", 1, 3}}, "A", {"B", "L", "C"}, {}, {}},
      {"further axes of role 1 or 2 follow in display order",
       {{"C1", 1, 1}, {"R1", 2, 2}, {"C2", 1, 3}, {"R2", 2, 4}, {"Q", 3, 5}}, "Q", {"R1", "C1", "C2", "R2"}, {}, {}},
      {"group and value fields; other bytes mean nothing",
       {{"P", 4, 1}, {"T", 2, 2}, {"Q", 3, 3}, {"V", 5, 4}, {"X", 7, 5}, {"G", 4, 6}}, "Q", {"T"}, {"P", "G"}, {"V"}},
      {"without roles nothing", {{"A", 0, 1}}, "", {}, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TKUVSymbolDefs defs;
    for (const TRoleField& f : c.Fields) {
      TKUVSymbolDef& def = defs.AddSymbol(f.Name);
      def.CubeRole = f.Role;
      def.Order = f.Order;
    }
    const TCrossTabRoles roles = ReadCrossTabRoles(defs);
    EXPECT_EQ(roles.CellField, c.Cell);
    EXPECT_EQ(roles.Axes, c.Axes);
    EXPECT_EQ(roles.GroupFields, c.Groups);
    EXPECT_EQ(roles.ValueFields, c.Values);
  }
}

TEST(CrossTabTotals, NonNumbersAndEmptyCellsCountAsNothing) {
  TStringGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(4);
  grid.SetFixedCols(1);
  grid.SetFixedRows(1);
  grid.SetCells(1, 0, "99");  // a title is no cell
  const char* cells[3][2] = {{"1.5", "abc"}, {"", "2"}, {"2,5x", "-4"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) grid.SetCells(c + 1, r + 1, cells[r][c]);
  EXPECT_EQ(ColumnTotals(grid), (std::vector<std::string>{"", "1.5", "-2"}));
  EXPECT_EQ(RowTotals(grid), (std::vector<std::string>{"", "1.5", "2", "-4"}));
}

}  // namespace
}  // namespace kuv
