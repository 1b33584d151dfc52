// The table's design-time editing with synthetic input: drop targets,
// drops from elsewhere and moves within the table (the list table becoming
// a cross table and back), column and row resizing by their edges, and the
// sparkline drop area of a cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/controls/message_queue.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/text/cp1252.h"
#include "reports/items/tables/md_sparkline_drop_area.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/items/tables/md_table_test_support.h"
#include "reports/model/md_drag_source_for_tests.h"
#include "reports/model/md_page_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

using Testing::FillTable;
using Testing::NewItemSource;

// A table on a page, 600 x 240, with fixed widths.
class TableEditingTest : public Testing::PageTest {
 protected:
  // The factory is registered before the page is asked for "base.table". The fatal assertion keeps
  // a test body from running with a null table.
  void SetUp() override {
    Testing::PageTest::SetUp();
    Testing::RegisterTableFactory();
    item = page->AddItemOfType("base.table");
    table = dynamic_cast<TMDTableLayout*>(item->GetObject());
    ASSERT_NE(table, nullptr);
    table->SetBounds(20, 20, 600, 240);
    table->SetAutoWidth(false);
  }
  void TearDown() override { item.reset(); }
  // The middle of an item's reference cell, in client coordinates.
  TPoint ItemPoint(int32_t code, int32_t index, int32_t dx = 0, int32_t dy = 0) const {
    // The offsets from the middle choose the half of the cell that is hit: a negative dx is the
    // left half, a positive dy the lower one. The side of a drop target depends on that half.
    const TPoint cell = table->GetItemReferenceCell(code, index);
    const TRect r = table->CellRect(cell.X, cell.Y);
    return {r.Left + r.Width() / 2 + dx, r.Top + r.Height() / 2 + dy};
  }
  // Goes through the same two steps as a real drag, in the screen coordinates both calls take. The
  // flag starts as false, so the table itself must accept the source.
  void Drop(IMDDataItemDragSource* source, TPoint client) {
    const TPoint screen = table->ClientToScreen(client);
    bool accept = false;
    table->DragOver(source, screen.X, screen.Y, TDragState::dsDragMove, accept);
    EXPECT_TRUE(accept);
    table->DragDrop(source, screen.X, screen.Y);
  }
  std::vector<std::string> Area(int32_t code) const {
    std::vector<std::string> names;
    TMDTableLayoutListEx& list = table->GetAreaList(code);
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.Item(i)->GetExpression());
    return names;
  }

  IntfPtr<IMDPageItem> item;
  TMDTableLayout* table = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(TableEditingTest, DropTargetsByAreaAndSide) {
  // With an empty table the point does not matter: a dimension starts the cols area and a measure
  // the data area, both with index -1 because there is no item to stand beside.
  EXPECT_EQ(table->DropTargetAt(5, 5, false), (TMDTableDropTarget{acCols, -1, dsAfter})) << "no cols item";
  EXPECT_EQ(table->DropTargetAt(5, 5, true), (TMDTableDropTarget{acData, -1, dsAfter}));
  struct Case {
    const char* name;
    TPoint at;
    bool measure;
    TMDTableDropTarget target;
    // The position at which the item is inserted: the index itself for before or above, one more
    // for after or below. Index 1 with dsAfter gives 2, while index -1 gives 0 on either side.
    int32_t dropIndex;
  };
  FillTable(*table, 2, 0, 0, 1);  // a list table: c0 c1, then the measure x0
  const Case list[] = {
      {"dimension, left half of c1", ItemPoint(acCols, 1, -10), false, {acCols, 1, dsBefore}, 1},
      {"dimension, right half of c1", ItemPoint(acCols, 1, 10), false, {acCols, 1, dsAfter}, 2},
      {"dimension over datacols: rows", ItemPoint(acDataCols, 0), false, {acRows, -1, dsAbove}, 0},
      {"dimension outside every area", {590, 230}, false, {acRows, -1, dsAbove}, 0},
      {"measure over cols: after the last datacols", ItemPoint(acCols, 0), true, {acDataCols, 0, dsAfter}, 1},
      {"measure, left half of x0", ItemPoint(acDataCols, 0, -10), true, {acDataCols, 0, dsBefore}, 0},
      {"measure outside every area: after the last data", {590, 230}, true, {acData, -1, dsBelow}, 0},
  };
  const auto check = [&](const Case& c) {
    const TMDTableDropTarget target = table->DropTargetAt(c.at.X, c.at.Y, c.measure);
    EXPECT_EQ(target, c.target) << c.name << ": " << target.Area << " " << target.Index << " " << int(target.Side);
    EXPECT_EQ(target.DropIndex(), c.dropIndex) << c.name;
  };
  // The points were computed from the layout when the array was built, so these checks have to run
  // before the table is changed below.
  for (const Case& c : list) check(c);
  table->GetAreaList(acDataCols).Clear();
  table->AddItem("vendas.r0", "r0", acRows, -1);  // a cross table: rows and data go down
  table->AddItem("vendas.d0", "d0", acData, -1);
  // Built after the row and data items are added, because ItemPoint needs their cells. Row items
  // lie one under the other, so here 4 pixels up or down decide the side, not left or right.
  const Case cross[] = {
      {"dimension, upper half of r0", ItemPoint(acRows, 0, 0, -4), false, {acRows, 0, dsAbove}, 0},
      {"dimension, lower half of r0", ItemPoint(acRows, 0, 0, 4), false, {acRows, 0, dsBelow}, 1},
      {"dimension over data: before the last row", ItemPoint(acData, 0), false, {acRows, 0, dsAbove}, 0},
      {"measure over rows: after the last data", ItemPoint(acRows, 0), true, {acData, 0, dsBelow}, 1},
  };
  for (const Case& c : cross) check(c);
  // Kinds 2 and 7 count as measures and kind 1 does not. The sources in the next tests rely on
  // this: they pass 2 for a measure and 1 for a dimension.
  EXPECT_TRUE(IsTableMeasureKind(2) && IsTableMeasureKind(7) && !IsTableMeasureKind(1));
}

TEST_F(TableEditingTest, AMeasureOnTheColsOfAListTableJoinsDatacols) {
  FillTable(*table, 2, 0, 0, 1);
  const auto source = NewItemSource(2, "vendas.valor", "Valor");
  // The target is datacols, index 0, dsAfter, as in the list cases above. The insert position is
  // therefore 1, and the new measure follows x0 instead of joining cols.
  Drop(source.get(), ItemPoint(acCols, 0));
  EXPECT_EQ(Area(acDataCols), (Names{"vendas.x0", "vendas.valor"}));
  EXPECT_EQ(Area(acCols), (Names{"vendas.c0", "vendas.c1"}));
  EXPECT_EQ(table->GetAreaList(acDataCols).Item(1)->GetCaption(), "Valor");
  EXPECT_EQ(source->Ended, Names{"vendas.valor moved"});
  EXPECT_FALSE(table->ShownDropTarget()) << "the mark goes with the drop";
}

TEST_F(TableEditingTest, TheFirstDimensionOnRowsMovesDatacolsToDataAndBack) {
  FillTable(*table, 1, 0, 0, 2);
  // An item of a class of its own, so that the test notices if moving between areas rebuilds items
  // from their expressions and loses the class.
  table->GetAreaList(acDataCols).AddNewOfClass("sparkline")->SetExpression("vendas.linha");
  const auto dimension = NewItemSource(1, "clientes.nome", "Cliente");
  // In a list table a dimension over datacols is aimed at rows. As the first row item it makes a
  // cross table, and the datacols items must move to data in the same order.
  Drop(dimension.get(), ItemPoint(acDataCols, 1));
  EXPECT_EQ(Area(acRows), Names{"clientes.nome"});
  EXPECT_EQ(Area(acDataCols), Names{});
  EXPECT_EQ(Area(acData), (Names{"vendas.x0", "vendas.x1", "vendas.linha"}));
  EXPECT_NE(dynamic_cast<TMDTableLayoutSparklineItem*>(table->GetAreaList(acData).Item(2)), nullptr)
      << "a moved item keeps its class";
  EXPECT_TRUE(table->IsCrossTable());

  // The only row dimension dragged from the table onto cols: a list table again.
  const TPoint row = table->GetItemReferenceCell(acRows, 0);
  // The table as drag source offers the item of its current cell, so the cell of the row item has
  // to be focused before the drop.
  table->FocusCell(row.X, row.Y, true);
  // Ten pixels right of the middle of the first cols item means after it, so the dimension lands
  // at position 1. Rows is then empty, which sends the data items back to datacols.
  Drop(static_cast<IMDDataItemDragSource*>(table), ItemPoint(acCols, 0, 10));
  EXPECT_EQ(Area(acRows), Names{});
  EXPECT_EQ(Area(acCols), (Names{"vendas.c0", "clientes.nome"}));
  EXPECT_EQ(Area(acDataCols), (Names{"vendas.x0", "vendas.x1", "vendas.linha"}));
  EXPECT_EQ(Area(acData), Names{});
  EXPECT_EQ(table->GetSelectedLayoutItem()->GetExpression(), "clientes.nome") << "the current cell follows";
}

TEST_F(TableEditingTest, AnItemMovedWithinItsAreaStaysOnce) {
  FillTable(*table, 3, 0, 0, 1);
  const TPoint first = table->GetItemReferenceCell(acCols, 0);
  table->FocusCell(first.X, first.Y, true);
  // The target is after index 2, so the insert position is 3, counted while c0 still stands at 0.
  // With c0 taken out two items remain, and it must end at position 2.
  Drop(static_cast<IMDDataItemDragSource*>(table), ItemPoint(acCols, 2, 10));
  EXPECT_EQ(Area(acCols), (Names{"vendas.c1", "vendas.c2", "vendas.c0"}));
  EXPECT_EQ(table->GetSelectedLayoutItem()->GetExpression(), "vendas.c0");
  const TPoint last = table->GetItemReferenceCell(acCols, 2);
  table->FocusCell(last.X, last.Y, true);
  // The opposite direction: the item comes from behind its target, so taking it out does not shift
  // the insert position 0.
  Drop(static_cast<IMDDataItemDragSource*>(table), ItemPoint(acCols, 0, -10));
  EXPECT_EQ(Area(acCols), (Names{"vendas.c0", "vendas.c1", "vendas.c2"}));
}

TEST_F(TableEditingTest, EdgesResizeColumnsAndRows) {
  FillTable(*table, 2, 0, 0, 1);
  // Neighbouring cells of row 1, which share the line between columns 0 and 1. Both sides of that
  // line must name column 0, the one whose width changes.
  const TRect c0 = table->CellRect(0, 1), c1 = table->CellRect(1, 1);
  struct Case {
    TPoint at;
    std::optional<TMDTableSizing> sizing;
  } cases[] = {
      {{c0.Right - 2, c0.Top + 8}, TMDTableSizing{true, 0}},    // the right edge: the column under it
      {{c1.Left + 2, c1.Top + 8}, TMDTableSizing{true, 0}},     // the left edge: the column to the left
      {{c1.Left + 20, c1.Bottom - 2}, TMDTableSizing{false, 1}}, // the bottom edge: the row under it
      {{c1.Left + 20, c1.Top + 2}, TMDTableSizing{false, 0}},    // the top edge: the row above
      {{c1.Left + 20, c1.Top + 8}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<TMDTableSizing> sizing = table->SizingAt(c.at.X, c.at.Y);
    // Fatal, because the comparisons below read the expected value whenever the table returns one.
    // An unexpected result would otherwise dereference an empty optional.
    ASSERT_EQ(sizing.has_value(), c.sizing.has_value()) << c.at.X << "," << c.at.Y;
    if (sizing) {
      EXPECT_EQ(sizing->Column, c.sizing->Column) << c.at.X << "," << c.at.Y;
      EXPECT_EQ(sizing->Index, c.sizing->Index) << c.at.X << "," << c.at.Y;
    }
  }

  Move(*table, c0.Right - 1, c0.Top + 8);
  EXPECT_EQ(table->Cursor(), crHSplit);
  Move(*table, c1.Left + 20, c1.Bottom - 1);
  EXPECT_EQ(table->Cursor(), crVSplit);
  // Pressed 1 pixel left of the edge, released at 150: the offset stays.
  Press(*table, c0.Right - 1, c0.Top + 8);
  Move(*table, 150, c0.Top + 8);
  // The press was 1 pixel left of the edge, so with the mouse at 150 the line stands at 150 + 1 =
  // 151.
  EXPECT_EQ(table->ResizeLine(), 151);
  Release(*table, 150, c0.Top + 8);
  EXPECT_FALSE(table->ResizeLine());
  EXPECT_EQ(table->ColWidths(0), 151 - c0.Left);
  // Read again, since the first drag has moved the edge and c0 holds the old rectangle.
  const int32_t edge = table->CellRect(0, 1).Right;
  Press(*table, edge - 1, c0.Top + 8);
  // Released without a move in between, so the release must apply its own position. The edge would
  // come to -49, left of the column's start, and the width stops at 0.
  Release(*table, -50, c0.Top + 8);
  EXPECT_EQ(table->ColWidths(0), 0) << "never below 0";
}

class SparklineAreaTest : public TableEditingTest {
 protected:
  // Puts a sparkline after the measure x0, at index 1 of datacols, with one value and one
  // category. Series stays empty, so the tests also cover a list without chips.
  void SetUp() override {
    TableEditingTest::SetUp();
    FillTable(*table, 1, 0, 0, 1);
    auto* spark = static_cast<TMDTableLayoutSparklineItem*>(table->GetAreaList(acDataCols).AddNewOfClass("sparkline"));
    spark->SetAllSizes(TMDTableLayout::kDefaultColWidth, TMDTableLayout::kDefaultRowHeight);
    spark->SetCaption(std::string("Tendência"_w));
    spark->Section(ssValues).AddNew()->SetCaption("Faturamento");
    spark->Section(ssCategories).AddNew()->SetCaption(std::string("Mês"_w));
    table->HandleNeeded();
    sparkCell = table->GetItemReferenceCell(acDataCols, 1);
    table->SetFocus();
    table->FocusCell(sparkCell.X, sparkCell.Y, true);
    // Focusing the sparkline's cell is what brings up its drop area; the tests look at it after
    // the queued messages have been handled.
    ProcessMessages();
  }
  TPoint sparkCell;
};

TEST_F(SparklineAreaTest, TheSelectedSparklineCellShowsItsListsBelowIt) {
  TMDSparklineDropArea* area = table->SparklineArea();
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->Visible());
  EXPECT_EQ(area->Parent(), page->Parent());
  const TRect cell = table->CellRect(sparkCell.X, sparkCell.Y);
  // The area is a child of the page's parent, so the cell's corner is converted to that parent's
  // client coordinates before the positions are compared.
  const TPoint at = page->Parent()->ScreenToClient(table->ClientToScreen({cell.Left, cell.Top}));
  EXPECT_EQ(area->Left(), at.X - 3);
  EXPECT_EQ(area->Top(), at.Y - 3);
  const TMDTableDropArea &values = area->Area(ssValues), &categories = area->Area(ssCategories),
                         &series = area->Area(ssSeries);
  EXPECT_EQ(values.Top(), cell.Height() + 24);
  EXPECT_EQ(categories.Top(), values.BoundsRect().Bottom + 18);
  EXPECT_EQ(series.Top(), categories.BoundsRect().Bottom + 18);
  EXPECT_EQ(values.Left(), 5);
  // Two lists are enough for the widest chip, because series has no item here.
  EXPECT_EQ(values.Width(), std::max(cell.Width(), std::max({values.WidestChip(), categories.WidestChip()}) + 4));
  EXPECT_EQ(area->Width(), values.Width() + 10);
  // Each list adds its height and an 18 pixel band. With lists 20 high the total is 60 + 54 = 114,
  // and the control is 117 + 9 = 126 pixels higher than the cell.
  const int32_t total = values.Height() + categories.Height() + series.Height() + 3 * 18;
  EXPECT_EQ(area->Height(), std::max(20, total + 3) + cell.Height() + 9);
  EXPECT_EQ(values.AcceptedKind, dakMeasures);
  EXPECT_EQ(series.AcceptedKind, dakDimensions);
  // The cell shows through the region's hole.
  EXPECT_FALSE(area->InRegion(3 + cell.Width() / 2, 3 + cell.Height() / 2));
  // (1, 1) lies in the 3 pixel margin before the hole, and the next point lies below it, as the
  // hole ends at the cell's height + 3.
  EXPECT_TRUE(area->InRegion(1, 1));
  EXPECT_TRUE(area->InRegion(5, cell.Height() + 30));

  // A selection in one list clears the others'.
  int changes = 0;
  area->OnSelectionChanged = [&](TControl*) { ++changes; };
  area->Area(ssValues).SetItemIndex(0);
  area->Area(ssCategories).SetItemIndex(0);
  EXPECT_EQ(area->Area(ssValues).ItemIndex(), -1);
  EXPECT_EQ(area->GetSelectedItem()->GetCaption(), std::string("Mês"_w));
  // Two selections, two notifications: clearing the index of the values list as a consequence of
  // the second must not be reported as a change of its own.
  EXPECT_EQ(changes, 2);

  const TPoint plain = table->GetItemReferenceCell(acCols, 0);
  table->FocusCell(plain.X, plain.Y, true);
  ProcessMessages();
  EXPECT_FALSE(area->Visible()) << "a cell without a sparkline hides it";
}

TEST_F(SparklineAreaTest, PictureOfATableWithItsSparklineDropArea) {
  std::filesystem::create_directories(KUV_ARTIFACTS_FOLDER);
  TCairoDC dc(form.Width(), 480);
  form.PaintTo(dc, 0, 0);
  const std::string path = std::string(KUV_ARTIFACTS_FOLDER) + "/table_sparkline_drop_area.png";
  dc.SavePng(path);
  // The area lies over the page: its hatched band is on the picture.
  const TPoint at = table->SparklineArea()->ClientToScreen({0, 0});
  // The form is painted at 0, 0 of the picture, so its own position is taken off the screen
  // coordinates.
  const int32_t x = at.X - form.Left(), y = at.Y - form.Top();
  const TColor band[] = {dc.GetPixel(x, y), dc.GetPixel(x + 1, y)};
  // Two neighbouring pixels are tried because a hatch leaves gaps, and one of them may fall into a
  // gap. The system colour is resolved to RGB first, as the picture holds plain colour values.
  EXPECT_TRUE(band[0] == ColorToRGB(clBtnShadow) || band[1] == ColorToRGB(clBtnShadow));
}

}  // namespace
}  // namespace kuv::Reports
