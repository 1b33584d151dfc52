/*
 * Exercises report pages from three sides: the pixel geometry computed for margins, headers, rows
 * and cells; the design surface, where mouse presses, drags and drops edit the body table; and the
 * XML a page is written to and read from. Column widths are stored as percentages, while cell
 * bounds are pixels produced by a layout pass, so the tests change the table, run the layout and
 * then read rectangles. Some tests drive a complete page from the shared fixture, others call the
 * row and column arithmetic directly on a bare table, and the rest build a master page of their
 * own. In the design tests, positions start as page coordinates and are converted to screen or
 * selector coordinates where a call needs them.
 */
#include <gtest/gtest.h>

#include "platform/graphics/cairo_dc.h"
#include "reports/model/md_page_fixture_for_tests.h"
#include "reports/model/md_page_geometry.h"
#include "reports/model/md_page_header.h"
#include "reports/model/md_round.h"
#include "reports/model/md_page_selector.h"
#include "reports/model/md_sub_page_layout.h"

namespace kuv::Reports {
namespace {

using Testing::AddFlowItem;
using Testing::ElementText;
using Testing::ErrorOf;
using Testing::PageTest;

// Reads the bounds stored in the cell, so it gives meaningful numbers once LayoutBodyTable has run
// on the table. Row and column count from 0.
TRect RectOf(IMDBodyTable& table, int32_t row, int32_t col) {
  return MDRectToRect(*table.GetRow(row)->GetCol(col)->GetBounds());
}

TEST_F(PageTest, ANewPageIsOneEmptyCellOnA4) {
  EXPECT_TRUE(page->GetDistinctValues());
  EXPECT_TRUE(page->AbsoluteLayout());
  EXPECT_TRUE(page->ShowSelector());
  EXPECT_EQ(page->BodyTable().GetRowCount(), 1);
  EXPECT_EQ(page->BodyTable().GetRow(0)->GetColCount(), 1);
  EXPECT_EQ(page->GetTypeCaption(), std::string("página"_w));
  EXPECT_EQ(page->GetTypeName(), "page");
  EXPECT_EQ(page->GetItemKind(), ikPage);
  EXPECT_FALSE(page->IsEmpty());
  EXPECT_EQ(page->Width(), 794);  // 210 mm at 96 ppi
  // 10 mm of margin is 38 pixels (37.8); an empty row is 30 high.
  EXPECT_EQ(page->BodyTable().Bounds(), (TRect{38, 38, 794 - 38, 38 + 30}));
  // The height follows the content, here 106 pixels, and not the 297 mm of the A4 sheet.
  EXPECT_EQ(page->Height(), 38 + 30 + 38);
}

TEST_F(PageTest, NewItemsAreNamedAfterTheCountOfItems) {
  const IntfPtr<IMDBodyTable> body = page->GetBodyTable();
  body->InsertCol(1);
  body->InsertCol(2);
  for (int c = 0; c < 3; ++c) NewFlow(*body->GetRow(0)->GetCol(c));
  EXPECT_EQ(page->GetItem(0)->GetName(), "Item1");
  EXPECT_EQ(page->GetItem(1)->GetName(), "Item2");
  EXPECT_EQ(page->GetItem(2)->GetName(), "Item3");
  body->GetRow(0)->GetCol(1)->Clear();  // Item2 goes
  // The name Item2 is free again but is not handed out a second time, and Item3 is still in use,
  // so the new item becomes Item4.
  EXPECT_EQ(NewFlow(*body->GetRow(0)->GetCol(1)).GetName(), "Item4");
  EXPECT_EQ(ErrorOf([&] { page->AddItemOfType("base.nada"); }), "Item type base.nada not supported");
}

TEST_F(PageTest, HeadersAreReadFromAnyChildAndWrittenInOrder) {
  struct TCase {
    const char* Content;
    int Headers;
  } cases[] = {{"<page/>", 0}, {"<page><headers/></page>", 0}, {"<page><headers><a/><b/></headers></page>", 2}};
  // The same page reads the cases in turn, and the one with two headers must stay last: the code
  // after the loop fills data area 1, the second header. The children are called a and b to show
  // that the tag name does not matter on reading.
  for (const TCase& c : cases) {
    MDModel::TxpObjModelEx xml;
    page->LoadFromXML(Testing::ParseElement(xml, c.Content));
    EXPECT_EQ(page->GetDataAreaCount(), c.Headers) << c.Content;
    EXPECT_EQ(page->GetAreaCount(), c.Headers) << c.Content;
  }
  AddFlowItem(*dynamic_cast<TMDColumnFlowLayout*>(page->GetDataArea(1)->GetObject()), "regiao", ftString, 10);
  const std::string text = ElementText("page", [&](TXmlElement e) { page->SaveToXML(e); });
  // The space after the tag name keeps the search from stopping at the enclosing headers element.
  // If no header is found, first is npos and first + 1 wraps to 0, so second is npos as well and
  // the assertion below stops the test.
  const size_t first = text.find("<header "), second = text.find("<header ", first + 1);
  ASSERT_NE(second, std::string::npos);
  // Equal positions mean that the first mention of the item comes after the start of the second
  // header, so the first header does not hold it.
  EXPECT_EQ(text.find("regiao"), text.find("regiao", second));  // the second header holds the item
  EXPECT_LT(second, text.find("<bodytable"));
}

TEST_F(PageTest, AFailedReadStillLeavesALaidOutPage) {
  MDModel::TxpObjModelEx xml;
  const TXmlElement element = Testing::ParseElement(
      xml, "<page><headers><header/></headers><bodytable><tr><td><nada/></td></tr></bodytable></page>");
  // ErrorOf catches the exception and returns its message, which lets the test go on to inspect
  // the page. The header was read before the body failed and has to survive.
  EXPECT_EQ(ErrorOf([&] { page->LoadFromXML(element); }), "Item type base.nada not supported");
  EXPECT_EQ(page->GetDataAreaCount(), 1);
  const TControl& header = *dynamic_cast<TControl*>(page->GetDataArea(0)->GetObject());
  // The layout ran in spite of the error: the header starts at the top margin of 38 and the body
  // follows where the header ends, with no gap.
  EXPECT_EQ(header.Top(), 38);
  EXPECT_EQ(page->BodyTable().Bounds().Top, 38 + header.Height());
}

// Tests the table arithmetic on a bare test page, without mouse input. Areas are passed in by
// hand, so the expected numbers do not depend on paper size or margins.
class BodyGeometryTest : public ::testing::Test {
 protected:
  // Items are created by type name, so the factories have to be registered before a test body asks
  // for base.probe.
  void SetUp() override { Testing::RegisterTestFactories(); }
  // A probe of that height in the cell.
  void Probe(int32_t row, int32_t col, int32_t height) {
    const IntfPtr<IMDPageItem> item = page.AddItemOfType("base.probe");
    item->SetBounds(0, 0, 10, height);
    page.Body->GetRow(row)->GetCol(col)->SetItem(item.get());
  }
  Testing::TTestPage page;
};

TEST_F(BodyGeometryTest, AbsoluteRowsAreAsTallAsTheirTallestItem) {
  page.Body->AppendRowOfCells(2);
  page.Body->AppendRowOfCells(1);
  Probe(0, 0, 40);
  Probe(0, 1, 60);
  // In absolute mode the rows ignore the 500 pixels of the area. Row 0 takes the larger of 40 and
  // 60, row 1 is empty and gets the default 30, and the result is the total of 90. The width is
  // still shared out: two cells in 400 get 200 each, a single cell gets the full 400.
  EXPECT_EQ(LayoutBodyTable(*page.Body, {0, 0, 400, 500}, true), 60 + 30);
  EXPECT_EQ(RectOf(*page.Body, 0, 0), (TRect{0, 0, 200, 60}));
  EXPECT_EQ(RectOf(*page.Body, 1, 0), (TRect{0, 60, 400, 90}));
}

TEST_F(BodyGeometryTest, PercentRowsShareTheAreaUnlessTheyAreEmpty) {
  for (int r = 0; r < 3; ++r) page.Body->AppendRowOfCells(1);
  page.Body->Row(0).LoadHeight(30);
  page.Body->Row(1).LoadHeight(70);
  page.Body->Row(2).LoadHeight(50);
  Probe(0, 0, 5);
  Probe(1, 0, 5);
  // With the last argument false, row heights are percentages of the area: 30 and 70 percent of
  // 200 give 60 and 140, whatever the 5 pixel probes need. The empty row ignores its 50 percent
  // and adds 30, so the total of 230 runs past the area.
  EXPECT_EQ(LayoutBodyTable(*page.Body, {0, 0, 400, 200}, false), 230);
  EXPECT_EQ(RectOf(*page.Body, 0, 0).Height(), 60);
  EXPECT_EQ(RectOf(*page.Body, 1, 0).Height(), 140);
  EXPECT_EQ(RectOf(*page.Body, 2, 0).Height(), 30);  // empty: the default row height
}

TEST_F(BodyGeometryTest, DataColumnsNarrowTheCellNotItsShare) {
  page.Body->AppendRowOfCells(2);
  page.Body->Row(0).Col(0).SetDataCols(2);
  LayoutBodyTable(*page.Body, {0, 0, 400, 0}, true);
  // Each cell's share of 400 is 200. Two data columns divide the first cell's own rectangle to 200
  // / 2 = 100, but its neighbour still starts at 200, where the share ends.
  EXPECT_EQ(RectOf(*page.Body, 0, 0).Width(), 100);
  EXPECT_EQ(RectOf(*page.Body, 0, 1).Left, 200);
}

// Cells to the left of the resized column keep their widths, and those to its right divide what
// remains of 100 by their old proportions. In the first case 100 - 30 - 50 leaves 20 for the last
// cell; in the second, 60 is split over three equal cells as 20 each. Resizing the last column
// leaves nothing to compensate with, so the sum may pass 100, as 50 + 70 does.
TEST_F(BodyGeometryTest, ResizedWidthsGiveTheRestToTheRightInProportion) {
  struct TCase {
    std::vector<int32_t> Before;
    int32_t Col;
    int32_t Percent;
    std::vector<int32_t> After;
  } cases[] = {
      {{30, 40, 30}, 1, 50, {30, 50, 20}},
      {{25, 25, 25, 25}, 0, 40, {40, 20, 20, 20}},
      {{40, 0, 0}, 0, 20, {20, 40, 40}},  // right-hand cells all 0 share equally
      {{50, 50}, 1, 70, {50, 70}},        // no cell after the column: only it changes
  };
  for (const TCase& c : cases) {
    // The cases share one table, so the row of the previous case has to go first.
    page.Body->SetRowCount(0);
    TMDBodyRow& row = page.Body->AppendRow();
    for (int32_t width : c.Before) row.AppendCol(width);
    ResizeCellWidths(row, c.Col, c.Percent);
    std::vector<int32_t> widths;
    for (int i = 0; i < row.GetColCount(); ++i) widths.push_back(row.Col(i).GetWidth());
    EXPECT_EQ(widths, c.After);
  }
}

// Fixture for editing the page with the mouse. With zero margins the body starts at 0, 0 and spans
// the full 794 pixels, so two equal columns meet at 397.
class PageDesignTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Changing the margins comes before the layout call, which brings the bounds the tests read
    // into line with them.
    page->Margins().AssignRect({0, 0, 0, 0});
    page->RelayoutPageChain(*page);
  }
  IMDBodyTable& Body() { return page->BodyTable(); }
  void DropNew(int32_t x, int32_t y) {
    // Drags a new flow item to a point in page coordinates: it enters, must be accepted, and is
    // then dropped at the same point. The fatal assertion returns from this helper only; the
    // calling test carries on and fails in its own checks.
    const IntfPtr<IMDNewItemDragSource> source(new Testing::TNewItemSource("base.flow"));
    const TPoint at = Screen(x, y);
    bool accept = false;
    page->DragOver(source.get(), at.X, at.Y, TDragState::dsDragEnter, accept);
    ASSERT_TRUE(accept);
    page->DragDrop(source.get(), at.X, at.Y);
  }
};

TEST_F(PageDesignTest, DraggingAColumnBorderResizesTheCellsOfThatEdge) {
  Body().InsertRow(1);  // the second row copies the widths: 50 and 50
  Body().InsertCol(1);
  page->RelayoutPageChain(*page);
  const TRect left = CellRect(Body(), 0, 0);
  ASSERT_EQ(left.Right, 397);
  // The edge lies at 397 and the press at 396, so the drag works with the distance travelled: 200
  // pixels move the edge to 597 rather than to the pointer.
  Press(*page, 396, 5);  // within the right band of the first cell
  EXPECT_TRUE(page->Resizing());
  EXPECT_EQ(page->ResizeMode(), rmColumnWidth);
  Move(*page, 596, 5);
  Release(*page, 596, 5);
  EXPECT_FALSE(page->Resizing());
  // 597 of 794 pixels is 75 percent, in both rows (they share the edge).
  EXPECT_EQ(Body().GetRow(0)->GetCol(0)->GetWidth(), 75);
  EXPECT_EQ(Body().GetRow(0)->GetCol(1)->GetWidth(), 25);
  EXPECT_EQ(Body().GetRow(1)->GetCol(0)->GetWidth(), 75);
  // The edge does not stay at the dragged 597. The width is kept as a whole percentage, so the
  // next layout puts the edge at 75 percent of 794, which is 595.5 before rounding.
  EXPECT_EQ(CellRect(Body(), 0, 0).Right, MDRound(0.75 * 794));
}

TEST_F(PageDesignTest, DraggingARowBorderResizesTheItemsOfTheRow) {
  TMDColumnFlowLayout& flow = NewFlow(*Body().GetRow(0)->GetCol(0));
  flow.SetBounds(0, 0, 100, 40);
  page->RelayoutPageChain(*page);
  ASSERT_EQ(CellRect(Body(), 0, 0).Bottom, 40);
  Press(*page, 300, 38);
  EXPECT_EQ(page->ResizeMode(), rmRowHeight);
  // The release carries the final position by itself, without a move before it. From 38 to 78 is
  // 40 pixels, added to the old height of 40. An absolute row is as tall as its items, so the new
  // height has to be stored in the item for the row to keep it.
  Release(*page, 300, 78);
  EXPECT_EQ(flow.Height(), 80);
  EXPECT_EQ(CellRect(Body(), 0, 0).Bottom, 80);
}

TEST_F(PageDesignTest, APressInsideACellSelectsIt) {
  Body().InsertCol(1);
  page->RelayoutPageChain(*page);
  std::vector<int32_t> selected;
  page->OnSelect = [&selected](IMDPageItem*, int32_t flag) { selected.push_back(flag); };
  // At 600 the pointer is to the right of the edge at 397 and clear of the resize bands, so the
  // press selects column 1 and does not start a resize.
  Press(*page, 600, 10);
  Release(*page, 600, 10);
  // The cast turns the address into the same interface type the getter returns, so that the two
  // pointers can be compared.
  EXPECT_EQ(page->GetSelectedTable().get(), static_cast<IMDBodyTable*>(&page->BodyTable()));
  EXPECT_EQ(page->GetSelectedCol(), 1);
  EXPECT_EQ(page->GetSelectedRow(), 0);
  EXPECT_FALSE(selected.empty());
}

TEST_F(PageDesignTest, ANewItemAtTheLeftEdgeInsertsAColumnInEveryRow) {
  Body().InsertRow(1);
  page->RelayoutPageChain(*page);
  const TRect second = CellRect(Body(), 1, 0);
  // Two pixels inside the left edge counts as the edge and not as the cell. The new column goes
  // through both rows to keep them aligned, but the item lands just in the row under the pointer,
  // and row 0 gets an empty cell.
  DropNew(second.Left + 2, second.Top + 10);
  ASSERT_EQ(Body().GetRow(0)->GetColCount(), 2);
  ASSERT_EQ(Body().GetRow(1)->GetColCount(), 2);
  EXPECT_TRUE(Body().GetRow(1)->GetCol(0)->GetItem());
  EXPECT_FALSE(Body().GetRow(0)->GetCol(0)->GetItem());
  EXPECT_FALSE(page->DropMarker().Visible());
}

TEST_F(PageDesignTest, ANewItemOnTheBorderBetweenTwoCellsAppendsACellToTheFirstRow) {
  Body().InsertCol(1);
  page->RelayoutPageChain(*page);
  const TRect left = CellRect(Body(), 0, 0);
  // The border between two cells behaves differently from the outer left edge: the new cell goes
  // to the end of the row, at index 2, and not between the two neighbours.
  DropNew(left.Right - 2, left.Top + 10);
  ASSERT_EQ(Body().GetRow(0)->GetColCount(), 3);
  EXPECT_TRUE(Body().GetRow(0)->GetCol(2)->GetItem());
}

TEST_F(PageDesignTest, NewItemsInTheOtherZones) {
  // In the cell; below it (a one-cell row gets a new row); above the first row.
  const TRect cell = CellRect(Body(), 0, 0);
  // An empty row is 30 high, so 15 is its middle, away from the bands at the top and bottom edges.
  DropNew(cell.Left + 100, cell.Top + 15);
  EXPECT_TRUE(Body().GetRow(0)->GetCol(0)->GetItem());
  // The bounds are read again because the row now takes its height from the item, and the next
  // drop aims at its new bottom edge.
  const TRect filled = CellRect(Body(), 0, 0);
  DropNew(filled.Left + 100, filled.Bottom - 2);
  ASSERT_EQ(Body().GetRowCount(), 2);
  EXPECT_TRUE(Body().GetRow(1)->GetCol(0)->GetItem());
  // The row added below left row 0 where it was, so the same rectangle still serves. This drop
  // pushes the existing rows down and the new item becomes row 0.
  DropNew(filled.Left + 100, filled.Top + 2);
  ASSERT_EQ(Body().GetRowCount(), 3);
  EXPECT_TRUE(Body().GetRow(0)->GetCol(0)->GetItem());
  EXPECT_EQ(page->GetItemCount(), 3);
}

TEST_F(PageDesignTest, AnItemMovesToAnEmptyCellByItsSelector) {
  Body().InsertCol(1);
  TMDColumnFlowLayout& flow = NewFlow(*Body().GetRow(0)->GetCol(0));
  page->RelayoutPageChain(*page);
  page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(&flow), 0);
  TMDPageSelector& selector = page->PageSelector();
  ASSERT_TRUE(selector.Visible());
  EXPECT_EQ(selector.TabCaption(), "FICHA");
  IntfPtr<IMDSelectorSource> source;
  // The selector hands out, through the second argument, the source object that a drag of the
  // selected item carries. The drag calls below use it in place of a new-item source, which makes
  // the drop a move of the same item and not the creation of another.
  EXPECT_TRUE(HasSelectorDataArea(static_cast<IMDSelectorSource*>(&selector), source));
  const TRect target = CellRect(Body(), 0, 1);
  const TPoint at = Screen(target.Left + 50, target.Top + 10);
  bool accept = false;
  page->DragOver(source.get(), at.X, at.Y, TDragState::dsDragMove, accept);
  EXPECT_TRUE(accept);
  EXPECT_EQ(page->DropTarget().Zone, dzCell);
  page->DragDrop(source.get(), at.X, at.Y);
  EXPECT_FALSE(Body().GetRow(0)->GetCol(0)->GetItem());
  EXPECT_EQ(Body().GetRow(0)->GetCol(1)->GetItem()->GetObject(), &flow);
  // The drop also lays the page out again: the item already stands at the left of its new cell
  // without a call from the test.
  EXPECT_EQ(flow.Left(), target.Left);
}

TEST_F(PageDesignTest, TheSelectorsTabStandsAboveWhenAnotherItemLiesUnderIt) {
  Body().InsertRow(1);
  TMDColumnFlowLayout& top = NewFlow(*Body().GetRow(0)->GetCol(0));
  TMDColumnFlowLayout& bottom = NewFlow(*Body().GetRow(1)->GetCol(0));
  page->RelayoutPageChain(*page);
  // The precondition for the tab to go above: the next item starts within the 3 pixel band and the
  // 11 pixel tab that would hang below this one. Without it the checks that follow would describe
  // the other placement.
  ASSERT_LE(bottom.Top(), top.Top() + top.Height() + 3 + 11);
  TMDPageSelector& selector = page->PageSelector();
  page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(&top), 0);
  EXPECT_TRUE(selector.TabAbove());
  // Beside the grip, in the strip above the band; the frame ends at the band.
  EXPECT_EQ(selector.GetTabRect(), (TRect{14, 2, 13 + selector.TabWidth, 13}));
  // With the tab above, the 11 pixels for it are not added at the bottom, so the selector ends
  // with its band and does not cover the item below.
  EXPECT_EQ(selector.Top() + selector.Height(), top.Top() + top.Height() + 3);
  EXPECT_TRUE(selector.InRegion({20, 5}));
  EXPECT_FALSE(selector.InRegion({20, selector.Height() + 2}));
  // The last item has nothing under it: its tab hangs below.
  page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(&bottom), 0);
  EXPECT_FALSE(selector.TabAbove());
  EXPECT_EQ(selector.GetTabRect().Bottom, selector.Height());
  EXPECT_EQ(selector.Top() + selector.Height(), bottom.Top() + bottom.Height() + 3 + 11);
}

TEST_F(PageDesignTest, TheSelectorsTabIsAsWideAsTheUpperCaseCaptionItDraws) {
  TCairoDC screen(1, 1);
  // Text is measured with the real device for the length of this test. It is declared after the
  // device and so destroyed before it, which means the override never outlives what it points to.
  TMeasureDCOverride real(screen);
  TMDColumnFlowLayout& flow = NewFlow(*Body().GetRow(0)->GetCol(0));
  page->RelayoutPageChain(*page);
  page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(&flow), 0);
  TCanvas canvas(&screen);
  canvas.Font = SelectorTabFont();
  const int32_t drawn = canvas.TextWidth("FICHA");
  // Guards the check below: if both spellings had the same width, it could not tell which one the
  // tab was measured with.
  ASSERT_GT(drawn, canvas.TextWidth("ficha"));
  EXPECT_EQ(page->PageSelector().TabWidth, drawn + 6);
}

TEST_F(PageDesignTest, AMouseDragOfTheSelectorMovesItsItem) {
  Body().InsertCol(1);
  TMDColumnFlowLayout& flow = NewFlow(*Body().GetRow(0)->GetCol(0));
  page->RelayoutPageChain(*page);
  page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(&flow), 0);
  TMDPageSelector& selector = page->PageSelector();
  const TRect target = CellRect(Body(), 0, 1);
  // Selector mouse calls take its own client coordinates, so the target goes from page to screen
  // to selector. The point is worked out once, before the drag begins.
  const TPoint onTarget = selector.ScreenToClient(Screen(target.Left + 60, target.Top + 10));
  Press(selector, 20, 14);  // on the hatched band
  // Six pixels are enough to turn the press into a drag; the second move then carries it over the
  // target cell, and the release drops it there.
  Move(selector, 26, 14);
  Move(selector, onTarget.X, onTarget.Y);
  Release(selector, onTarget.X, onTarget.Y);
  EXPECT_FALSE(Body().GetRow(0)->GetCol(0)->GetItem());
  ASSERT_TRUE(Body().GetRow(0)->GetCol(1)->GetItem());
  EXPECT_EQ(Body().GetRow(0)->GetCol(1)->GetItem()->GetObject(), &flow);
}

TEST_F(PageDesignTest, DockingShowsTenPixelBandsOnCellEdges) {
  const IntfPtr<IMDNewItemDragSource> source(new Testing::TNewItemSource("base.flow"));
  const TRect cell = CellRect(Body(), 0, 0);
  TRect dock;
  const TPoint left = Screen(cell.Left + 2, cell.Top + 10);
  EXPECT_TRUE(page->DockOver(source.get(), left.X, left.Y, dock));
  const TPoint corner = Screen(cell.Left - 5, cell.Top);
  // The band is centred on the edge, 5 pixels to either side, and runs the whole height of the
  // cell. The rectangle is in screen coordinates, like the pointer position passed in.
  EXPECT_EQ(dock, (TRect{corner.X, corner.Y, corner.X + 10, corner.Y + cell.Height()}));
  EXPECT_EQ(page->DropTarget().Zone, dzLeft);
  const TPoint outside = Screen(cell.Left + 100, cell.Bottom + 200);
  EXPECT_FALSE(page->DockOver(source.get(), outside.X, outside.Y, dock));
  // Off the cells the call returns false but still fills the rectangle, now with the width of the
  // page in place of a 10 pixel band.
  EXPECT_EQ(dock.Width(), page->Width());
  EXPECT_EQ(page->DropTarget().Zone, dzNone);
}

TEST_F(PageDesignTest, ASelectorDropOfAnItemInNoCellIsALogicalError) {
  // Adding an item makes it belong to the page but puts it in no cell. It can be selected and
  // dragged, yet a move has to find the cell it leaves, so the drop raises an error.
  const IntfPtr<IMDPageItem> loose = page->AddItemOfType("base.flow");
  page->SelectPageItemChain(*page, loose.get(), 0);
  const IntfPtr<IInterface> source = Testing::DragSourceOf(page->PageSelector());
  const TRect cell = CellRect(Body(), 0, 0);
  const TPoint at = Screen(cell.Left + 50, cell.Top + 10);
  bool accept = false;
  page->DragOver(source.get(), at.X, at.Y, TDragState::dsDragMove, accept);
  EXPECT_EQ(ErrorOf([&] { page->DragDrop(source.get(), at.X, at.Y); }),
            "Logical error. BodyTable for item not found");
}

TEST_F(PageDesignTest, ItemsOfASubPageTakeNoNameOfTheParentPage) {
  Body().InsertCol(1);
  const IntfPtr<IMDPageItem> sub = page->AddItemOfType("base.page");
  Body().GetRow(0)->GetCol(1)->SetItem(sub.get());
  NewFlow(*Body().GetRow(0)->GetCol(0));  // "Item2": the sub-page is Item1
  auto& subPage = *dynamic_cast<TMDSubPageLayout*>(sub->GetObject());
  EXPECT_EQ(sub->GetName(), "Item1");
  const IntfPtr<IMDPageItem> inner = subPage.AddItemOfType("base.flow");
  // The sub-page has no items of its own yet, but Item1 and Item2 are in use on the parent page,
  // so the first free name is Item3.
  EXPECT_EQ(inner->GetName(), "Item3");  // the names of the pages it lies in are taken
  // Names are compared without regard to case, so item2 clashes with the parent's Item2.
  EXPECT_EQ(ErrorOf([&] { inner->SetName("item2"); }), "A component named item2 already exists");
  inner->SetName("Detalhe");
  EXPECT_EQ(inner->GetName(), "Detalhe");
  EXPECT_EQ(subPage.Margins().Rect(), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(subPage.GetParentPage(), page);
}

TEST_F(PageDesignTest, EscapeSelectsTheParentItem) {
  TMDColumnFlowLayout& flow = NewFlow(*Body().GetRow(0)->GetCol(0));
  page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(&flow), 0);
  uint16_t key = 27;
  page->PageKeyDown(key, 0);
  // The key is passed by reference and set to 0 to mark it as handled.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(page->GetSelectedItem()->GetTypeName(), "td");  // the cell that holds it
}

// Width in pixels is the paper width in millimetres x 96 / 25.4, rounded: 210 gives 793.7, so 794.
// Landscape uses the longer side as the width.
TEST(MasterPageTest, PaperTableAndWidth) {
  struct TCase {
    TMDPaperSize Size;
    TMDOrientation Orientation;
    int32_t Width;
  } cases[] = {
      {TMDPaperSize::A4, TMDOrientation::mdoPortrait, 794},
      {TMDPaperSize::A4, TMDOrientation::mdoLandscape, 1123},  // round(96 / 25.4 x 297)
      {TMDPaperSize::Letter, TMDOrientation::mdoPortrait, 816},
      {TMDPaperSize::Envelope_09, TMDOrientation::mdoPortrait, 363},
  };
  for (const TCase& c : cases) {
    TMDMasterPageLayout page;
    page.SetPageSize(c.Size);
    page.SetOrientation(c.Orientation);
    EXPECT_EQ(page.Width(), c.Width) << static_cast<int>(c.Size);
  }
  // Sizes are in tenths of a millimetre. Custom paper takes the given millimetres, 210.5 becoming
  // 2105, while a named size ignores the arguments, as the zeros for Ledger show.
  EXPECT_EQ(PaperTenths(TMDPaperSize::Custom, 210.5, 297), (TPoint{2105, 2970}));
  EXPECT_EQ(PaperTenths(TMDPaperSize::Ledger, 0, 0), (TPoint{4318, 2794}));
}

TEST(MasterPageTest, AttributesAsWrittenAndRead) {
  Testing::RegisterPageTestFactories();
  TMDMasterPageLayout page;
  page.SetPageSize(TMDPaperSize::Custom);
  page.SetPageWidth(210.5);
  page.SetPageHeight(297);
  page.MaxPages = 20;
  page.ShowFooter = TShowOption::soHide;
  page.SetNoFilter(true);
  const std::string text = ElementText("page", [&](TXmlElement e) { page.SaveToXML(e); });
  // One long substring pins the order of the attributes as well as their values. Enumerations are
  // written as numbers, Custom as 8 and soHide as 3, and the page width of 210.5 mm as 2105
  // tenths, which keeps the fraction in an integer.
  EXPECT_NE(text.find("pagesize=\"8\" useprinterpage=\"0\" orientation=\"0\" pagewidth=\"2105\" pageheight=\"2970\" "
                      "maxpages=\"20\" showfooter=\"3\" showheader=\"0\" endonbreak=\"0\" nofilter=\"1\""),
            std::string::npos);
  TMDMasterPageLayout copy;
  MDModel::TxpObjModelEx xml;
  copy.LoadFromXML(Testing::ParseElement(xml, text));
  EXPECT_EQ(copy.PageWidth(), 210.5);
  EXPECT_EQ(copy.PaperWidth(), 2105);
  EXPECT_EQ(copy.MaxPages, 20);
  EXPECT_TRUE(copy.NoFilter());
  // Writing the copy must give the identical text, which also covers attributes not compared one
  // by one above.
  EXPECT_EQ(ElementText("page", [&](TXmlElement e) { copy.SaveToXML(e); }), text);
}

// A malformed maxpages quietly falls back to 500, while other malformed numbers raise an error
// that names the attribute and the element. A number outside the known paper sizes is reported in
// the same way as text that is no number, and a repeated margins element is refused. After a
// failed read MaxPages still holds its default.
TEST(MasterPageTest, MaxPagesDefaultsAndBadNumbers) {
  struct TCase {
    const char* Element;
    std::string Error;
    int32_t MaxPages;
  } cases[] = {
      {"<page/>", "(no error)", 500},
      {"<page maxpages=\"abc\"/>", "(no error)", 500},
      {"<page maxpages=\"7\"/>", "(no error)", 7},
      {"<page showfooter=\"x\"/>", std::string("O atributo showfooter do elemento page não tem um valor inteiro válido: x"_w), 500},
      {"<page pagesize=\"99\"/>", std::string("O atributo pagesize do elemento page não tem um valor inteiro válido: 99"_w), 500},
      {"<page><margins/><margins/></page>", "Found more than one node with name:margins", 500},
  };
  Testing::RegisterPageTestFactories();
  for (const TCase& c : cases) {
    TMDMasterPageLayout page;
    MDModel::TxpObjModelEx xml;
    const TXmlElement element = Testing::ParseElement(xml, c.Element);
    EXPECT_EQ(ErrorOf([&] { page.LoadFromXML(element); }), c.Error) << c.Element;
    EXPECT_EQ(page.MaxPages, c.MaxPages) << c.Element;
  }
}

TEST_F(PageTest, BrokenPagesEndInMessagesAndStayLaidOut) {
  const char* const pages[] = {
      "<page pagesize=\"-1\"/>",
      "<page><margins left=\"2000000000\" top=\"-2000000000\"/></page>",
      "<page><bodytable><tr height=\"2000000000\"><td width=\"-7\" datacols=\"99999999\"/></tr></bodytable></page>",
      "<page><bodytable><tr><td><flow DistinctValues=\"1e999\"/></td></tr></bodytable></page>",
      "<page><headers><header><items><item expression=\"a\" totaltype=\"x\"/></items></header></headers></page>",
      "<page><bodytable><tr><td><flow/><flow/></td></tr></bodytable></page>",
  };
  // One page reads all the texts in turn, so each read starts from whatever the one before left
  // behind, including a read that broke off halfway.
  for (const char* text : pages) {
    MDModel::TxpObjModelEx xml;
    const TXmlElement element = Testing::ParseElement(xml, text);
    // Whether a text raises an error is left open; what counts is the state afterwards. An
    // exception of a type other than Exception is not caught here and fails the test.
    try {
      page->LoadFromXML(element);
    } catch (const Exception&) {
      // a message is the whole outcome
    }
    // Holds even for margins of plus and minus 2000000000: the height must not turn negative, and
    // the body must not start below the end of the page.
    EXPECT_GE(page->Height(), 0) << text;
    EXPECT_LE(page->BodyTable().Bounds().Top, page->Height()) << text;
  }
}

TEST_F(PageTest, APageWithHeadersANestedTableAndASubPageIsWrittenAgainByteForByte) {
  // Untyped items: a read item's type comes from a universe, and with it the boxes written.
  AddFlowItem(*dynamic_cast<TMDColumnFlowLayout*>(page->AddHeader()->GetObject()), "regiao", 0);
  AddFlowItem(*dynamic_cast<TMDColumnFlowLayout*>(page->AddHeader()->GetObject()), "cidade", 0);
  const IntfPtr<IMDBodyTable> body = page->GetBodyTable();
  body->InsertCol(1);
  AddFlowItem(NewFlow(*body->GetRow(0)->GetCol(0)), "valor", 0);
  // The column count comes first and the row count second: this makes one column of two rows, and
  // the sub-page goes into the second row.
  const IntfPtr<IMDBodyTable> nested = body->GetRow(0)->GetCol(1)->CreateNestedTable(1, 2);
  const IntfPtr<IMDPageItem> sub = page->AddItemOfType("base.page");
  nested->GetRow(1)->GetCol(0)->SetItem(sub.get());
  auto& subPage = *dynamic_cast<TMDSubPageLayout*>(sub->GetObject());
  const IntfPtr<IMDPageItem> inner = subPage.AddItemOfType("base.flow");
  subPage.GetBodyTable()->GetRow(0)->GetCol(0)->SetItem(inner.get());
  AddFlowItem(*dynamic_cast<TMDColumnFlowLayout*>(inner->GetObject()), "quantidade", 0);
  const std::string written = ElementText("page", [&](TXmlElement e) { page->SaveToXML(e); });
  EXPECT_NE(written.find("<page "), std::string::npos);  // the sub-page's element

  auto* copy = form.Own(std::make_unique<TMDMasterPageLayout>());
  copy->SetParent(&form);
  MDModel::TxpObjModelEx xml;
  copy->LoadFromXML(Testing::ParseElement(xml, "<?xml version=\"1.0\"?>\n" + written));
  EXPECT_EQ(copy->GetDataAreaCount(), 2);
  EXPECT_EQ(ElementText("page", [&](TXmlElement e) { copy->SaveToXML(e); }), written);
  // Follows the path used when building: the second cell of the body, then the second row of its
  // nested table. The cast below proves that a real sub-page was created there.
  const IntfPtr<IMDPageItem> readSub = copy->GetBodyTable()->GetRow(0)->GetCol(1)->GetNestedTable()->GetRow(1)->GetCol(0)->GetItem();
  EXPECT_TRUE(dynamic_cast<TMDSubPageLayout*>(readSub->GetObject()));
}

TEST_F(PageTest, SelectorGripClicksAndDragsAndTheDropMarkerLetsTheMouseThrough) {
  TMDColumnFlowLayout& flow = NewFlow(*page->BodyTable().GetRow(0)->GetCol(0));
  page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(&flow), 0);
  TMDPageSelector& selector = page->PageSelector();
  // The width follows the caption: five characters of 6 pixels each, plus 6, make 36.
  EXPECT_EQ(selector.TabWidth, 5 * 6 + 6);  // "ficha" in the tab font, + 6
  // The frame reaches 16 pixels out to the left and top, where the grip sits, and 3 to the right
  // and bottom, with 11 more below for the tab.
  EXPECT_EQ(selector.BoundsRect(), (TRect{flow.Left() - 16, flow.Top() - 16, flow.Left() + flow.Width() + 3,
                                          flow.Top() + flow.Height() + 3 + 11}));
  EXPECT_TRUE(selector.InRegion({2, 2}));                        // the grip
  EXPECT_TRUE(selector.InRegion({20, selector.Height() - 2}));  // the tab
  EXPECT_FALSE(selector.InRegion({40, 25}));                     // the item shows through
  // HTTRANSPARENT passes the mouse on to the window underneath, so the item inside the frame stays
  // usable while it is selected.
  EXPECT_EQ(selector.Perform(WM_NCHITTEST, 0, MakeLParam(40, 25)), HTTRANSPARENT);
  int clicks = 0;
  page->OnSelectorClick = [&clicks](TMDPageSelector&) { ++clicks; };
  Press(selector, 3, 3);
  Release(selector, 3, 3);
  EXPECT_EQ(clicks, 1);
  Press(selector, 20, 14);  // on the band: a drag once the pointer moved 5 pixels
  // Two pixels are short of the distance for a drag, and a press on the band is not a press on the
  // grip, so the click count stays at 1.
  Move(selector, 22, 14);
  EXPECT_EQ(clicks, 1);
  Release(selector, 22, 14);
  // The marker lies over the page during a drag, so it has to let the mouse through for the page
  // beneath to be found.
  EXPECT_EQ(page->DropMarker().Perform(WM_NCHITTEST), HTTRANSPARENT);
}

}  // namespace
}  // namespace kuv::Reports
