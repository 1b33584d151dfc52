/*
 * Checks the grid's columns and its selected-row list against a small sales dataset whose fields
 * start as VENDA, PRODUTO, VALOR. Most tests bind a fresh bench grid to that dataset and then look
 * at both sides, the column and the dataset field, because a default column passes certain
 * settings on to its field while a stored column keeps them. Columns built on a collection without
 * a grid cover the cases that need no data. The last test turns to bookmarks, where the record
 * order of the dataset decides the order of the list.
 */
#include "client/grids/hl_grid_columns.h"

#include <gtest/gtest.h>

#include "client/grids/grid_fixture_for_tests.h"

namespace kuv {
namespace {

using Bench = test::TGridOverSales<>;

TEST(GridColumns, DefaultWidthFollowsTheFieldTheTitleAndTheGrid) {
  THLGridColumns loose(nullptr);
  EXPECT_EQ(loose.Add().DefaultWidth(), 64);  // no grid

  Bench t;
  t.grid.SetDataSource(&t.source);
  THLGridColumns& columns = t.grid.Columns();
  // Default columns: 6 pixels per display character + 4, titles need caption + 22.
  EXPECT_EQ(columns.Items(0).DefaultWidth(), 6 * 10 + 4);
  // The first column's 64 equals the gridless default, so this 124 is what proves the width comes
  // from the field.
  EXPECT_EQ(columns.Items(1).DefaultWidth(), 6 * 20 + 4);
  columns.Items(0).Title().SetCaption("Numero da venda");  // a default column: the field's label
  EXPECT_EQ(t.view.FieldByName("VENDA").DisplayLabel(), "Numero da venda");
  // The new caption has 15 characters: 6 * 15 + 22 = 112 beats the field's 64, so the title
  // decides.
  EXPECT_EQ(columns.Items(0).DefaultWidth(), 6 * 15 + 22);
  // Without titles the caption no longer counts and the width falls back to the field's 64.
  t.grid.SetOptions(t.grid.Options() & ~dgTitles);
  EXPECT_EQ(t.grid.Columns().Items(0).DefaultWidth(), 64);
  // A column without a field takes the grid's default column width.
  TColumn& bare = columns.Add();
  EXPECT_EQ(bare.DefaultWidth(), t.grid.DefaultColWidth());
}

TEST(GridColumns, OnlyAssignedValuesCountAndDefaultColumnsChangeTheirField) {
  Bench t;
  t.grid.SetDataSource(&t.source);
  TColumn& venda = t.grid.Columns().Items(0);
  EXPECT_FALSE(venda.IsStored());
  EXPECT_EQ(venda.Alignment(), TAlignment::taRightJustify);  // the numeric field's
  venda.SetAlignment(TAlignment::taCenter);
  venda.SetReadOnly(true);
  TField& field = t.view.FieldByName("VENDA");
  EXPECT_EQ(field.Alignment(), TAlignment::taCenter);
  EXPECT_TRUE(field.ReadOnly);
  // The settings went to the field, so the column itself has no assigned bit.
  EXPECT_EQ(venda.AssignedValues(), 0);

  TColumn& own = t.grid.Columns().Add();  // stored: keeps its own values
  own.SetFieldName("PRODUTO");
  EXPECT_EQ(own.Color(), clWindow);
  t.grid.SetColor(RGB(255, 255, 0));
  EXPECT_EQ(own.Color(), RGB(255, 255, 0));  // follows the grid until set
  own.SetColor(RGB(255, 0, 0));
  t.grid.SetColor(clWhite);
  EXPECT_EQ(own.Color(), RGB(255, 0, 0));
  own.SetAlignment(TAlignment::taRightJustify);
  EXPECT_EQ(t.view.FieldByName("PRODUTO").Alignment(), TAlignment::taLeftJustify);
  // Setting the field name marks nothing; the two bits come from the colour and alignment setters.
  EXPECT_EQ(own.AssignedValues(), cvColor | cvAlignment);
}

TEST(GridColumns, AssignCopiesTheLookButNotFooterCodeOrSearch) {
  THLGridColumns columns(nullptr);
  TColumn& source = columns.Add();
  source.SetFieldName("VALOR");
  source.SetWidth(90);
  source.Title().SetCaption("Valor");
  source.PickList() = {"a", "b"};
  source.SetDropDownRows(5);
  source.SetFooterText("Total");
  source.SetFooterMask("#,##0.00");
  source.ColumnCode = "CODIGO";
  source.SearchColumn = "NOME";
  TColumn& target = columns.Add();
  // A text set beforehand shows that Assign leaves the target's footer alone rather than clearing
  // it.
  target.SetFooterText("mine");
  target.Assign(source);
  EXPECT_EQ(target.FieldName(), "VALOR");
  EXPECT_EQ(target.Width(), 90);
  EXPECT_EQ(target.Title().Caption(), "Valor");
  EXPECT_EQ(target.PickList(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(target.DropDownRows(), 5u);
  EXPECT_EQ(target.FooterText(), "mine");
  EXPECT_EQ(target.FooterMask(), "");
  EXPECT_EQ(target.ColumnCode, "");
  EXPECT_EQ(target.SearchColumn, "");
}

TEST(GridColumns, RebuildMakesStoredColumnsInFieldOrderAndIndexOfFieldIgnoresCase) {
  Bench t;
  t.grid.SetDataSource(&t.source);
  int rebuilt = 0;
  t.grid.OnColumnsRebuilt = [&](TCustomHLGrid&) { ++rebuilt; };
  t.grid.Columns().SetState(TColumnsState::csCustomized);
  // Building three columns must raise the event once, not once per column.
  EXPECT_EQ(rebuilt, 1);
  ASSERT_EQ(t.grid.Columns().Count(), 3);
  EXPECT_TRUE(t.grid.Columns().Items(2).IsStored());
  EXPECT_EQ(t.grid.Columns().IndexOfField("produto"), 1);
  EXPECT_EQ(t.grid.Columns().IndexOfField("NADA"), -1);
  t.grid.Columns().SetState(TColumnsState::csDefault);
  EXPECT_EQ(t.grid.Columns().Count(), 3);  // the layout makes default columns again
  EXPECT_FALSE(t.grid.Columns().Items(0).IsStored());
}

TEST(GridColumns, MovingADefaultColumnMovesItsFieldAndAStoredOneOnlyItself) {
  Bench t;
  t.grid.SetDataSource(&t.source);
  THLGridColumns& columns = t.grid.Columns();
  // VENDA, PRODUTO, VALOR becomes VALOR, VENDA, PRODUTO in the dataset as well as in the columns.
  columns.Items(2).SetIndex(0);  // VALOR to the front
  EXPECT_EQ(t.view.Fields(0).FieldName(), "VALOR");
  EXPECT_EQ(t.view.Fields(1).FieldName(), "VENDA");
  EXPECT_EQ(columns.Items(0).FieldName(), "VALOR");
  EXPECT_EQ(columns.Items(2).FieldName(), "PRODUTO");
  EXPECT_EQ(t.grid.VisibleColumns()[0]->FieldName(), "VALOR");
  columns.Items(0).SetIndex(99);  // past the end: the last place
  EXPECT_EQ(t.view.Fields(2).FieldName(), "VALOR");
  EXPECT_EQ(columns.Items(2).FieldName(), "VALOR");

  columns.SetState(TColumnsState::csCustomized);
  // The columns now run PRODUTO, VENDA, VALOR, while the dataset still begins with VENDA.
  columns.Items(0).SetIndex(1);  // stored columns leave the fields alone
  EXPECT_EQ(columns.Items(1).FieldName(), "VENDA");
  EXPECT_EQ(t.view.Fields(0).FieldName(), "VENDA");
  EXPECT_EQ(t.grid.VisibleColumns()[1]->FieldName(), "VENDA");
}

TEST(GridColumns, BookmarksStaySortedAndSelectingTwiceKeepsOne) {
  Bench t;
  t.Bind();
  TBookmarkList& rows = t.grid.SelectedRows();
  // Record 5 is selected before record 2, so the order checked below comes from sorting and not
  // from insertion.
  t.view.SetRecNo(5);
  rows.SetCurrentRowSelected(true);
  rows.SetCurrentRowSelected(true);
  t.view.SetRecNo(2);
  rows.SetCurrentRowSelected(true);
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_LT(t.view.CompareBookmarks(rows.Items(0), rows.Items(1)), 0);
  int32_t index = -1;
  EXPECT_TRUE(rows.Find(rows.Items(1), index));
  EXPECT_EQ(index, 1);
  t.view.SetRecNo(3);
  // Record 3 lies between the selected 2 and 5; the search fails but still reports the insertion
  // place, 1.
  EXPECT_FALSE(rows.Find(t.view.GetBookmark(), index));
  EXPECT_EQ(index, 1);  // where it would go
  t.view.Insert();  // an inserted record has no bookmark: nothing changes
  rows.SetCurrentRowSelected(true);
  EXPECT_EQ(rows.Count(), 2);
  t.view.Cancel();
  t.grid.SetDataSource(nullptr);
  EXPECT_THROW(rows.CurrentRow(), EInvalidGridOperation);
  // The handler checks the message alone and would be skipped if nothing were thrown; the
  // EXPECT_THROW above covers that case.
  try {
    rows.CurrentRow();
  } catch (const EInvalidGridOperation& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed dataset");
  }
}

}  // namespace
}  // namespace kuv
