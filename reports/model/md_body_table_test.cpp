// The body table: width arithmetic, selection, items in cells, nesting and
// the XML form.
#include <gtest/gtest.h>

#include "reports/model/md_body_col.h"
#include "reports/model/md_body_row.h"
#include "reports/model/md_body_table.h"
#include "reports/model/md_test_items.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using Testing::ErrorOf;
using Testing::TTestPage;
using Testing::TTestProbe;

using TWidths = std::vector<int32_t>;

// Each test gets a fresh page and edits its own body table directly. The counter goes up on each
// OnChange of that top table, so a test clears it after its setup and then counts only the changes
// of the calls it checks.
class BodyTableTest : public ::testing::Test {
 protected:
  // The factories must be registered before a test asks the page for an item by type name or reads
  // one from XML.
  void SetUp() override {
    Testing::RegisterTestFactories();
    body.OnChange = [this](TMDBodyTable&) { ++changes; };
  }
  // Appends the widths exactly as given, so a row need not sum to 100. The reference stays valid
  // while further rows are appended, because the table holds its rows through pointers, but not
  // once the row is deleted or the table cleared.
  TMDBodyRow& RowOf(const TWidths& widths) {
    TMDBodyRow& row = body.AppendRow();
    for (int32_t width : widths) row.AppendCol(width);
    return row;
  }
  static TWidths WidthsOf(TMDBodyRow& row) {
    TWidths widths;
    for (int i = 0; i < row.GetColCount(); ++i) widths.push_back(row.Col(i).GetWidth());
    return widths;
  }
  TTestProbe& NewProbe() { return *dynamic_cast<TTestProbe*>(page.AddItemOfType("base.probe")->GetObject()); }

  // The page must be declared before body, which binds to the page's table during construction.
  TTestPage page;
  TMDBodyTable& body = *page.Body;
  int changes = 0;
};

TEST_F(BodyTableTest, SettingTheCellCount) {
  struct Case {
    TWidths before;
    int count;
    TWidths after;
  };
  // The total is not held at 100: {100} grown to 3 gives 33 + 16 + 16 = 65, and {0, 0} grown to 4
  // gives 50 each. Shrinking drops cells from the end without rescaling, so {10, 20, 30} cut to 1
  // keeps 10. Cells added to an empty row get width 0.
  const Case cases[] = {
      {{100}, 2, {50, 50}},      {{50, 50}, 3, {50, 25, 25}},       {{100}, 3, {33, 16, 16}},
      {{33, 67}, 4, {16, 34, 25, 25}}, {{}, 2, {0, 0}},           {{0}, 2, {50, 50}},
      {{0, 0}, 4, {50, 50, 50, 50}},    {{10, 20, 30}, 1, {10}},   {{51}, 2, {25, 25}},
  };
  for (const Case& c : cases) {
    TMDBodyRow& row = RowOf(c.before);
    // Cleared after the row is built, so the count covers SetColCount alone: one change however
    // many cells it adds or removes.
    changes = 0;
    row.SetColCount(c.count);
    EXPECT_EQ(WidthsOf(row), c.after) << c.count;
    EXPECT_EQ(changes, 1);
    row.SetColCount(c.count);
    EXPECT_EQ(changes, 1);  // the same count changes nothing
  }
}

TEST_F(BodyTableTest, DeletingACellRenormalises) {
  struct Case {
    TWidths before;
    int index;
    TWidths after;
  };
  // The remaining widths are scaled back to 100: {40, 35} sum to 75, so 40 becomes 40 * 100 / 75 =
  // 53 and the last cell gets 47. When they sum to 0 there is no ratio to keep and the cells share
  // equally, with the rest in the last one: 33, 33, 34.
  const Case cases[] = {{{30, 40, 30}, 1, {50, 50}}, {{40, 35, 25}, 2, {53, 47}}, {{100}, 0, {}},
                        {{0, 0, 5}, 2, {50, 50}},    {{0, 0, 0, 7}, 3, {33, 33, 34}}};
  for (const Case& c : cases) {
    TMDBodyRow& row = RowOf(c.before);
    row.DeleteCol(c.index);
    EXPECT_EQ(WidthsOf(row), c.after) << c.index;
  }
}

TEST_F(BodyTableTest, InsertingACellSplitsOnlyTheOneAtTheIndex) {
  struct Case {
    int index;
    TWidths first;
    TWidths second;
  };
  // Index 0 halves the first cell of both rows, 50 into 25 + 25 and 60 into 30 + 30. Index 2 is
  // the end of a two-cell row, where the last cell is split instead, which gives the same widths
  // as index 1.
  for (const Case& c : {Case{0, {25, 25, 50}, {30, 30, 40}}, Case{1, {50, 25, 25}, {60, 20, 20}},
                        Case{2, {50, 25, 25}, {60, 20, 20}}}) {
    body.Clear();
    RowOf({50, 50});
    TMDBodyRow& second = RowOf({60, 40});
    const IntfPtr<IMDBodyCol> made = body.InsertCol(c.index);
    EXPECT_EQ(WidthsOf(body.Row(0)), c.first) << c.index;
    EXPECT_EQ(WidthsOf(second), c.second) << c.index;
    EXPECT_EQ(made.get(), static_cast<IMDBodyCol*>(&second.Col(c.index)));  // the last row's new cell
  }
  // Rows have three cells by now, so 3 would still append and 4 is the first bad index. The error
  // must come before any row is altered, as the unchanged widths confirm.
  EXPECT_EQ(ErrorOf([&] { body.InsertCol(4); }), "List index out of bounds (4)");
  EXPECT_EQ(WidthsOf(body.Row(0)), (TWidths{50, 25, 25}));
  body.Clear();
  body.InsertCol(0);  // no rows: nothing
  // A row without cells has nothing to split, so its new cell gets width 0.
  RowOf({});
  body.InsertCol(0);
  EXPECT_EQ(WidthsOf(body.Row(0)), TWidths{0});
}

TEST_F(BodyTableTest, HeightAndDataColumnsChangeTheTable) {
  TMDBodyRow& row = RowOf({100});
  changes = 0;
  row.SetHeight(0);
  EXPECT_EQ(changes, 0);  // the same height
  row.SetHeight(25);
  // A data column count below 1 is stored as 1 and still reported, which makes the second change
  // after the height.
  row.Col(0).SetDataCols(-3);
  EXPECT_EQ(row.Col(0).GetDataCols(), 1);
  EXPECT_EQ(changes, 2);
}

TEST_F(BodyTableTest, InsertedRowCopiesTheFirstRowsWidths) {
  RowOf({20, 80}).SetHeight(40);
  // The widths come from the row that was first before the insertion. Its height of 40 is not
  // copied and moves with it to index 1.
  const IntfPtr<IMDBodyRow> row = body.InsertRow(0);
  EXPECT_EQ(WidthsOf(body.Row(0)), (TWidths{20, 80}));
  EXPECT_EQ(row->GetHeight(), 0);
  EXPECT_EQ(row->GetIndex(), 0);
  EXPECT_EQ(body.Row(1).GetHeight(), 40);
}

TEST_F(BodyTableTest, SelectionNeedsARowAndACell) {
  RowOf({100});
  // The selection starts at -1 for both row and cell, and the getters pass it on as an index, so
  // asking without a selection raises instead of answering null.
  EXPECT_EQ(ErrorOf([&] { body.GetSelectedRow(); }), "List index out of bounds (-1)");
  body.SetSelectedRowIndex(0);
  EXPECT_EQ(ErrorOf([&] { body.GetSelectedCell(); }), "List index out of bounds (-1)");
  // The missing cell is noticed before anything is deleted, so the row survives.
  EXPECT_EQ(ErrorOf([&] { body.DeleteSelected(); }), "List index out of bounds (-1)");
  EXPECT_EQ(body.GetRowCount(), 1);
  EXPECT_TRUE(BodyTableHasCell(&body, 0, 0));
  // The column comes before the row in the arguments: this asks for column 1 of row 0, which has a
  // single cell.
  EXPECT_FALSE(BodyTableHasCell(&body, 1, 0));
  EXPECT_FALSE(BodyTableHasCell(&body, 0, -1));
  EXPECT_FALSE(BodyTableHasCell(nullptr, 0, 0));
}

TEST_F(BodyTableTest, DeletingTheOnlyCellOfThePageTableEmptiesItAndKeepsTheRow) {
  RowOf({100}).GetCol(0)->SetItem(static_cast<IMDPageItem*>(&NewProbe()));
  body.SetSelectedRowIndex(0);
  body.SetSelectedColIndex(0);
  body.Delete();
  // The page's own table keeps its last row, unlike a nested table: only the item leaves the cell,
  // whose width stays 100, and the cell selection is dropped.
  ASSERT_EQ(body.GetRowCount(), 1);
  EXPECT_EQ(body.Row(0).GetColCount(), 1);
  EXPECT_FALSE(body.Row(0).Col(0).GetItem());
  EXPECT_EQ(body.Row(0).Col(0).GetWidth(), 100);
  EXPECT_EQ(body.GetSelectedColIndex(), -1);
}

TEST_F(BodyTableTest, DeletingSelectionsOfSeveralRowsOnlyDropsEmptySingleCellRows) {
  RowOf({100});
  RowOf({50, 50});
  body.SetSelectedRowIndex(1);
  body.SetSelectedColIndex(1);
  body.DeleteSelected();
  EXPECT_EQ(body.GetRowCount(), 2);  // two cells: not deleted
  // Row 0 has one cell and no item, so the whole row goes. The two-cell row moves up to index 0,
  // and the selection is cleared rather than passed on to it.
  body.SetSelectedRowIndex(0);
  body.SetSelectedColIndex(0);
  body.DeleteSelected();
  EXPECT_EQ(body.GetRowCount(), 1);
  EXPECT_EQ(WidthsOf(body.Row(0)), (TWidths{50, 50}));
  EXPECT_EQ(body.GetSelectedRowIndex(), -1);
}

TEST_F(BodyTableTest, ANestedTableThatLosesItsLastRowLeavesItsCell) {
  TMDBodyCol& outer = RowOf({100}).Col(0);
  const IntfPtr<IMDBodyTable> nested = outer.CreateNestedTable(1, 1);
  auto* table = dynamic_cast<TMDBodyTable*>(nested->GetObject());
  // The page owns the nested table as a component; the cell only refers to it. GetPage finds the
  // same page by going up through the owner cell.
  EXPECT_EQ(table->Owner(), &page);
  EXPECT_EQ(table->GetPage().get(), static_cast<IMDPage*>(&page));
  table->SetSelectedRowIndex(0);
  table->SetSelectedColIndex(0);
  // Creating the nested table and selecting in it are left out of the count.
  changes = 0;
  table->DeleteSelected();
  EXPECT_EQ(table->GetRowCount(), 0);
  EXPECT_FALSE(outer.GetNestedTable());
  EXPECT_EQ(changes, 1);  // the nested table's change reached the top
}

TEST_F(BodyTableTest, SplittingACellMovesItsItemIntoTheNestedTable) {
  TMDBodyCol& cell = RowOf({100}).Col(0);
  TTestProbe& probe = NewProbe();
  cell.SetItem(static_cast<IMDPageItem*>(&probe));
  // The arguments are columns, then rows: one column of two rows. The item moves to the first cell
  // of the first row and its container follows, while the nested table's parent item is the cell
  // that was split.
  const IntfPtr<IMDBodyTable> nested = cell.CreateNestedTable(1, 2);
  EXPECT_FALSE(cell.GetItem());
  EXPECT_EQ(nested->GetRowCount(), 2);
  const IntfPtr<IMDBodyCol> first = nested->GetRow(0)->GetCol(0);
  EXPECT_EQ(first->GetItem().get(), static_cast<IMDPageItem*>(&probe));
  EXPECT_EQ(probe.GetContainerItem().get(), static_cast<IMDPageItem*>(first.get()));
  EXPECT_EQ(nested->GetParentItem().get(), static_cast<IMDPageItem*>(&cell));
}

TEST_F(BodyTableTest, ItemsAreParentedAndReleased) {
  TMDBodyCol& cell = RowOf({100}).Col(0);
  TTestProbe& first = NewProbe();
  TTestProbe& second = NewProbe();
  changes = 0;
  cell.SetItem(static_cast<IMDPageItem*>(&first));
  EXPECT_EQ(changes, 1);
  // The control parent is the page, while the container item is the cell; both links are set by
  // SetItem and both are cleared when the item is replaced.
  EXPECT_EQ(first.Parent(), &page);
  EXPECT_EQ(first.GetContainerItem().get(), static_cast<IMDPageItem*>(&cell));
  cell.SetItem(static_cast<IMDPageItem*>(&second));  // the old item is released first
  EXPECT_EQ(first.Parent(), nullptr);
  EXPECT_FALSE(first.GetContainerItem());
  EXPECT_EQ(second.Parent(), &page);
  delete &second;  // its cell forgets it
  EXPECT_FALSE(cell.GetItem());
}

TEST_F(BodyTableTest, ACellOutlivingItsRowForgetsIt) {
  // A reference to a cell does not block deleting its row. The cell loses its row and parent, and
  // Changed and Invalidate must still work on it with nobody left to tell.
  IntfPtr<IMDBodyCol> cell = RowOf({100}).GetCol(0);
  EXPECT_EQ(ErrorOf([&] { body.DeleteRow(0); }), "(no error)");
  EXPECT_FALSE(cell->GetRow());
  EXPECT_FALSE(cell->GetParentItem());
  cell->Changed();
  cell->Invalidate();
  RowOf({100});
  IntfPtr<IMDBodyRow> row = body.GetRow(0);
  // A held row, unlike a held cell, makes the deletion fail. The row must stay in the table after
  // the error, or the second DeleteRow(0) would raise a list-index error.
  EXPECT_EQ(ErrorOf([&] { body.DeleteRow(0); }), "TMDBodyRow object is still referenced in Destroy.");
  row.reset();
  body.DeleteRow(0);
  EXPECT_EQ(body.GetRowCount(), 0);
}

std::string BodyText(TMDBodyTable& table) {
  return Testing::ElementText("bodytable", [&](TXmlElement element) { table.SaveToXML(element); });
}

TEST_F(BodyTableTest, ReadsAHandWrittenBody) {
  TxpObjModelEx xml;
  // The text covers what reading tolerates: spaces around an item, element names in another case,
  // missing attributes and an unknown element beside the rows.
  xml.LoadMemory(
      "<bodytable>\n"
      "  <tr height=\"40\"><td width=\"30\" datacols=\"0\"/><td width=\"20\"> <probe/> </td></tr>\n"
      "  <tr><td><BodyTable><tr><td width=\"100\" datacols=\"2\"/></tr></BodyTable></td></tr>\n"
      "  <other/>\n"
      "</bodytable>");
  // An existing row shows that loading replaces the content instead of adding to it.
  RowOf({100});
  changes = 0;
  body.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(body.GetRowCount(), 2);
  EXPECT_EQ(body.Row(0).GetHeight(), 40);
  EXPECT_EQ(WidthsOf(body.Row(0)), (TWidths{30, 20}));  // kept, though they sum to 50
  // The 0 in the text is raised to 1, the same lower limit the setter applies.
  EXPECT_EQ(body.Row(0).Col(0).GetDataCols(), 1);
  EXPECT_EQ(body.Row(0).Col(1).GetItem()->GetTypeName(), "probe");
  EXPECT_EQ(body.Row(1).GetHeight(), 0);
  EXPECT_EQ(body.Row(1).Col(0).GetWidth(), 0);
  const IntfPtr<IMDBodyTable> nested = body.Row(1).Col(0).GetNestedTable();
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->GetRow(0)->GetCol(0)->GetDataCols(), 2);
  // Saving writes the normal form: lower-case names, every row and cell attribute even where the
  // text had none, and no trace of the unknown element.
  EXPECT_EQ(BodyText(body),
            "<bodytable><tr height=\"40\"><td width=\"30\" datacols=\"1\"/><td width=\"20\" datacols=\"1\"><probe>"
            "<margins left=\"0\" top=\"0\" right=\"0\" bottom=\"0\"/><border borderleft=\"False\" bordertop=\"False\" "
            "borderright=\"False\" borderbottom=\"False\"/><conditions/><groups/><items/></probe></td></tr>"
            "<tr height=\"0\"><td width=\"0\" datacols=\"1\"><bodytable><tr height=\"0\"><td width=\"100\" "
            "datacols=\"2\"/></tr></bodytable></td></tr></bodytable>\n");
}

TEST_F(BodyTableTest, ReadingFailuresKeepTheRowsReadSoFar) {
  struct Case {
    const char* xml;
    const char* message;
    int rows;
  };
  // A row is counted even when reading it or one of its cells fails, so an error in the second row
  // leaves 2. Text beside an item counts as a second content of the cell. A plain "table" is
  // looked up as "base.table", while the dotted "dash.card" is looked up unchanged.
  const Case cases[] = {
      {"<b><tr/><tr><td width=\"5\"/><td><probe/><probe/></td></tr></b>",
       "Error reading report definition. A bodytable cell must not have more than one contained element.", 2},
      {"<b><tr/><tr><td>text<probe/></td></tr></b>",
       "Error reading report definition. A bodytable cell must not have more than one contained element.", 2},
      {"<b><tr><td><table/></td></tr></b>", "Item type base.table not supported", 1},
      {"<b><tr><td><dash.card/></td></tr></b>", "Item type dash.card not supported", 1},
      {"<b><tr height=\"x\"/></b>", "'x' is not a valid integer value", 1},
      {"<b><tr><td width=\"1\"/><td datacols=\"2x\"/></tr></b>", "'2x' is not a valid integer value", 1},
  };
  // The cases share one table; each load clears it first, so the rows of an earlier failure do not
  // add up.
  for (const Case& c : cases) {
    TxpObjModelEx xml;
    xml.LoadMemory(c.xml);
    EXPECT_EQ(ErrorOf([&] { body.LoadFromXML(xml.DocumentElement()); }), c.message) << c.xml;
    EXPECT_EQ(body.GetRowCount(), c.rows) << c.xml;
  }
}

TEST_F(BodyTableTest, FactoryMakesATableOfOneCell) {
  const IntfPtr<IMDPageItem> item = page.AddItemOfType("base.bodytable");
  const IntfPtr<IMDBodyTable> table = Supports<IMDBodyTable>(item.get());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->GetRowCount(), 1);
  EXPECT_EQ(table->GetRow(0)->GetColCount(), 1);
  EXPECT_EQ(table->GetRow(0)->GetCol(0)->GetWidth(), 100);
  // The factory puts the table in no cell, so it has no owner cell and its parent item is the
  // page.
  EXPECT_FALSE(table->GetOwnerCell());
  EXPECT_EQ(table->GetParentItem().get(), static_cast<IMDPageItem*>(&page));
  EXPECT_EQ(table->GetTypeCaption(), "tabela de corpo");
  // The item's own kind is a different number from the 6 its factory reports.
  EXPECT_EQ(table->GetItemKind(), 4);
  bool accept = false;
  Supports<IMDDragable>(item.get())->DragOver(nullptr, 0, 0, TDragState::dsDragMove, accept);
  EXPECT_TRUE(accept);
}

}  // namespace
}  // namespace kuv::Reports
