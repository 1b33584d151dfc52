/*
 * Checks the cross-table in layers: how role bytes become axes, how totals are added up from cell
 * texts, and how a matrix inside a record editor shows and changes nested rows. The role and
 * totals tests need only field definitions or a bare string grid. The CrossTab tests go through
 * TGradeEditor, whose field lists give name, type, size, role and lookup, and whose rows hold
 * their values in the same field order. Display order there is list order, so moving a field in a
 * list can change the axes. The last test lays out a header alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/grids/cross_tab_fixture_for_tests.h"
#include "client/grids/cross_tab_roles.h"
#include "client/grids/cross_tab_totals.h"
#include "client/methodframe/method_frame.h"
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
  // In the third case C1 is displayed before R1, yet the axes begin R1, C1 because the first row
  // field goes ahead of the first column field. C2 and R2 then follow by their orders 3 and 4.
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
    // Fields are added in the order listed while Order comes from the case, so a case can tell
    // display order from definition order.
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

// Two cell columns and, after them, a value field's column (a price): the
// rows add only the cells.
TEST(CrossTabTotals, NonNumbersAndEmptyCellsCountAsNothingAndRowsAddOnlyTheCells) {
  TStringGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(4);
  grid.SetFixedCols(1);
  grid.SetFixedRows(1);
  grid.SetCells(1, 0, "99");  // a title is no cell
  // "abc" and "2,5x" stand for text that is not a number as a whole: the latter adds nothing, not
  // 2 or 2.5.
  const char* cells[3][3] = {{"1.5", "abc", "18.9"}, {"", "2", "51.79"}, {"2,5x", "-4", ""}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) grid.SetCells(c + 1, r + 1, cells[r][c]);
  // The entry for the fixed column stays empty. The second cell column gives 2 - 4 = -2, and the
  // price column 18.9 + 51.79 = 70.69.
  EXPECT_EQ(ColumnTotals(grid), (std::vector<std::string>{"", "1.5", "-2", "70.69"}));
  // The 3 is the column at which the row sums stop, so the first row gives 1.5 without its price
  // of 18.9.
  EXPECT_EQ(RowTotals(grid, 3), (std::vector<std::string>{"", "1.5", "2", "-4"}));
}

// Keys and titles alternate in the list; here each size is its own title.
constexpr const char* kSizes = "list:'P','P','M','M'";

TEST(CrossTab, WithoutGroupFieldsTheMatrixIsBuiltButNeverFilled) {
  test::TGradeEditor e({{"TAMANHO", 'A', 2, 2, kSizes}, {"COR", 'A', 2, 1, "list:'B','Branco','R','Rosa'"},
                        {"QTD", 'N', 10, 3}},
                       {{Variant("P"), Variant("B"), Variant(2)}});
  // No field has role 4, so the editor has no group rows.
  EXPECT_EQ(e.Editor.Groups(), nullptr);
  TPalGrid* grid = e.Editor.CrossTab().Grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->RowTexts(0), (std::vector<std::string>{"Tamanho", "Branco", "Rosa"}));
  EXPECT_EQ(grid->Cells(0, 2), "M");
  // This is the cell of P and Branco, for which a nested row with quantity 2 exists; it stays
  // empty because filling needs group fields.
  EXPECT_EQ(grid->Cells(1, 1), "");
}

// One axis and a group field: one column titled by the cell field, one
// nested row per group and size; the group rows carry their nested rows.
TEST(CrossTab, ASingleAxisOfGroupRowsGetsOneColumnTitledByTheCell) {
  test::TGradeEditor e({{"PRODUTO", 'N', 10, 4}, {"TAMANHO", 'A', 2, 2, kSizes}, {"QTD", 'N', 10, 3}},
                       {{Variant(1), Variant("P"), Variant(2)},
                        {Variant(1), Variant("M"), Variant(5)},
                        {Variant(2), Variant("P"), Variant(1)}});
  ASSERT_NE(e.Editor.Groups(), nullptr);
  TkuvCustomMethodView& products = e.Editor.Edited();
  // Three nested rows hold two distinct products, hence two group rows; the matrix shows those of
  // the first.
  EXPECT_EQ(products.RecordCount(), 2);
  TCrossTab& matrix = e.Editor.CrossTab();
  TPalGrid& grid = *matrix.Grid();
  ASSERT_EQ(grid.ColCount(), 2);
  EXPECT_EQ(grid.Cells(1, 0), "Qtd");  // the caption derived from the name
  // The comma only joins two cells: 2 for size P and 5 for size M.
  EXPECT_EQ(grid.Cells(1, 1) + "," + grid.Cells(1, 2), "2,5");

  // Entering comes first because it makes the nested row of product 1 and size M current; the
  // changed text is then written to that row.
  matrix.CellEnter(1, 2);
  grid.SetCells(1, 2, "6");
  matrix.CellChanged(1, 2);
  e.Editor.RecordView().Post();
  TkuvRecordset& rows = *e.Editor.RecordView().GetResultRecordset();
  auto column = [&](const char* name) { return test::Column(rows, name); };
  // Only the second nested row changes, from 5 to 6; the row of product 2 keeps its 1.
  EXPECT_EQ(column("QTD"), (std::vector<std::string>{"2", "6", "1"}));

  // A new product on the group row reaches its nested rows.
  products.Edit();
  // Both nested rows of product 1 must become 3, or they would no longer belong to their group
  // row.
  products.FieldByName("PRODUTO").SetAsInteger(3);
  products.Post();
  EXPECT_EQ(column("PRODUTO"), (std::vector<std::string>{"3", "3", "2"}));

  // Deleting the group row deletes them.
  products.Delete();
  // The current group row is the one just renumbered to 3, so its two nested rows go and the row
  // of product 2 stays.
  EXPECT_EQ(column("PRODUTO"), (std::vector<std::string>{"2"}));
}

// Rebound to another nested record, the editor lists that record's further
// axis in its header and keys the matrix by it; within one binding the
// header's items stay as they were made.
TEST(CrossTab, ABoundRecordHasAHeaderOfItsOwnAxes) {
  test::TGradeEditor e({{"PRODUTO", 'N', 10, 4}, {"TAMANHO", 'A', 2, 2, kSizes}, {"COR", 'A', 2, 1, "list:'B','Branco'"},
                        {"LOJA", 'N', 10, 1, "list:'1','Centro','2','Shopping'"}, {"QTD", 'N', 10, 3}},
                       {{Variant(1), Variant("P"), Variant("B"), Variant(1), Variant(2)}},
                       {{"PRODUTO", 'N', 10, 4}, {"TAMANHO", 'A', 2, 2, kSizes}, {"COR", 'A', 2, 1, "list:'B','Branco'"},
                        {"DEPOSITO", 'N', 10, 1, "list:'9','Norte'"}, {"QTD", 'N', 10, 3}},
                       {{Variant(1), Variant("P"), Variant("B"), Variant(9), Variant(7)}});
  TCrossTab& matrix = e.Editor.CrossTab();
  // Joins the header's caption, its first list entry and the first matrix cell into one text. With
  // any other item count it returns that count, so Item(0) is not touched and a failure stays
  // readable.
  auto shown = [&] {
    TCtHeader& header = *matrix.Header();
    return header.Count() == 1 ? header.Item(0).Label().Caption() + " " + header.Item(0).Combo().Items(0) + " " +
                                     matrix.Grid()->Cells(1, 1)
                               : std::to_string(header.Count()) + " items";
  };
  EXPECT_EQ(shown(), "Loja Centro 2");
  // COR is the first role 1 field and gives the columns, which leaves LOJA for the header. The
  // address is kept to show that building and filling again reuse the same item; it is compared
  // only before the rebinding below.
  const TCtItem* made = &matrix.Header()->Item(0);
  matrix.Build();
  matrix.Fill();
  EXPECT_EQ(&matrix.Header()->Item(0), made);
  EXPECT_EQ(shown(), "Loja Centro 2");

  // The other record has quantity 7 under deposit 9, so a matrix still keyed by the first record's
  // header would not show it.
  e.Editor.SetFieldName("OUTRA");
  EXPECT_EQ(shown(), "Deposito Norte 7");
  e.Editor.SetFieldName("GRADE");
  EXPECT_EQ(shown(), "Loja Centro 2");
}

// The frame under the matrix, with the nested row's fields that no role
// takes, is laid out at the width the editor gives it and follows it.
TEST(CrossTab, TheSideFrameFollowsTheEditorsWidth) {
  test::TGradeEditor e({{"PRODUTO", 'N', 10, 4}, {"TAMANHO", 'A', 2, 2, kSizes}, {"QTD", 'N', 10, 3}, {"OBS", 'A', 40, 0}},
                       {{Variant(1), Variant("P"), Variant(2), Variant("nota")}});
  TkuvMethodFrame& side = *e.Editor.CrossTab().SideFrame();
  EXPECT_EQ(side.Width(), 0);  // bound when the editor had no width yet
  EXPECT_EQ(side.PageCount(), 0);
  e.Editor.SetBounds(0, 0, 1000, 500);
  ASSERT_TRUE(side.Visible());
  EXPECT_GT(side.Width(), 0);
  EXPECT_EQ(side.PageCount(), 1);
  EXPECT_GT(side.ContentHeight(), 0);
  EXPECT_GE(side.Height(), side.ContentHeight());
  // Both values are taken before the second resize, which must widen the frame and cost exactly
  // one more layout.
  const int32_t width = side.Width(), layouts = side.LayoutCount();
  e.Editor.SetBounds(0, 0, 1200, 500);
  EXPECT_GT(side.Width(), width);
  EXPECT_EQ(side.LayoutCount(), layouts + 1);
}

TEST(CtHeader, ItemsStackWithTheirListsBesideTheCaptions) {
  TWinControl form;
  form.SetBounds(0, 0, 400, 300);
  TCtHeader header;
  header.SetParent(&form);
  header.SetBounds(0, 0, 300, 10);
  header.Add("Loja", std::make_unique<TkuvMethodView>(), "KEY", "VALUE");
  header.Add("Estoque", std::make_unique<TkuvMethodView>(), "KEY", "VALUE");
  for (int32_t i = 0; i < 2; ++i) {
    TCtItem& item = header.Item(i);
    const TRect combo = item.Combo().BoundsRect(), label = item.Label().BoundsRect();
    const int32_t step = combo.Height() + 4, labelWidth = label.Width();
    EXPECT_GT(labelWidth, 0);
    // The list starts after a margin of 3, the caption's own width and a gap of 4.
    EXPECT_EQ(combo.Left, 3 + labelWidth + 4);
    EXPECT_EQ(combo.Top, 3 + i * step);
    // Both margins (6), the caption and the gap (4) come off the header's width of 300.
    EXPECT_EQ(combo.Width(), 300 - 6 - labelWidth - 4);
    // The caption is centred on the height of its list.
    EXPECT_EQ(label.Top, 3 + (combo.Height() - label.Height()) / 2 + i * step);
  }
  // Each item takes its list's height plus 4; the gap after the last is dropped and margins of 3
  // above and below are added, whatever height was set before.
  EXPECT_EQ(header.Height(), 2 * (header.Item(0).Combo().Height() + 4) - 4 + 6);
  EXPECT_TRUE(header.Item(0).Value().IsEmpty());  // its view is closed
}

}  // namespace
}  // namespace kuv
