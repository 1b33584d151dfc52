#include "client/grids/db_grid_ex.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/grids/db_grid_panels.h"
#include "client/grids/grid_fixture_for_tests.h"
#include "client/ui/draw_helpers.h"
#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/popup_menu.h"

namespace kuv {
namespace {

using ExBench = test::TGridOverSales<TDBGridEx>;

TEST(DBGridEx, ANewGridIsWhiteWithTheBlendedFooterAndHiddenLayoutItems) {
  TDBGridEx grid;
  EXPECT_EQ(grid.Color(), clWhite);
  EXPECT_EQ(grid.FooterColor(), BlendColors(RGB(251, 249, 217), clBtnFace, 80));
  EXPECT_EQ(grid.DrawMemo, TgedmMemo::gedmYes);
  EXPECT_FALSE(grid.SaveColumnsItem().Visible);
  grid.SetCanSaveColumnsOrder(true);
  EXPECT_TRUE(grid.SaveColumnsItem().Visible);
  EXPECT_TRUE(grid.RevertColumnsItem().Visible);
  grid.SetBorderStyle(TBorderStyle::bsNone);
  EXPECT_EQ(grid.BorderWidth(), 0);
  grid.SetBorderStyle(TBorderStyle::bsSingle);
  EXPECT_EQ(grid.BorderWidth(), 1);
}

TEST(DBGridEx, ItsOptionsSetTheBaseGridsOptions) {
  TDBGridEx grid;
  using O = TDBGridExOption;
  EXPECT_EQ(grid.Options(), Opt(O::dgeTitles) | Opt(O::dgeColSizing) | Opt(O::dgeEditing) | Opt(O::dgeMultiSelect));
  grid.SetOptions(Opt(O::dgeMultiSelect) | Opt(O::dgeEditing) | Opt(O::dgeFooter) | Opt(O::dgeColSizing));
  THLGridOptions base = grid.TCustomHLGrid::Options();
  EXPECT_EQ(base & (dgIndicator | dgMultiSelect | dgEditing | dgTabs | dgFooter | dgColumnResize),
            dgIndicator | dgMultiSelect | dgEditing | dgTabs | dgFooter | dgColumnResize);
  EXPECT_FALSE(base & dgTitles);
  EXPECT_EQ(grid.FooterRows(), 1);
  grid.SetOptions(Opt(O::dgeTitles) | Opt(O::dgeRowSelect));
  base = grid.TCustomHLGrid::Options();
  EXPECT_EQ(base & (dgIndicator | dgEditing | dgTitles | dgRowSelect | dgFooter), dgTitles | dgRowSelect);
}

bool HasCall(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(DBGridEx, RowsAlternateTheirColoursAndSelectedCellsTakeTheSelectionEffect) {
  ExBench t;
  t.Bind();  // the current cell: record 1, VENDA
  const TColor odd = RGB(250, 250, 210), even = RGB(210, 230, 250), chosen = RGB(0, 0, 128), ink = RGB(255, 255, 0);
  t.grid.RowsEffect().SetActive(true);
  t.grid.RowsEffect().SetOddColor(odd);
  t.grid.RowsEffect().SetEvenColor(even);
  t.grid.SelectionEffect().SetColor(chosen);
  t.grid.SelectionEffect().SetFontColor(ink);
  t.grid.Columns().Items(2).SetColor(RGB(255, 0, 0));  // a colour of its own stays
  t.view.SetRecNo(3);
  t.grid.SelectedRows().SetCurrentRowSelected(true);
  t.view.SetRecNo(1);
  auto brush = [](TColor c) { return " brush=" + std::to_string(c); };
  // Data cells of 24 from y 23: VENDA from x 20, PRODUTO from 84, VALOR from 208.
  std::vector<std::string> calls = t.Paint();
  EXPECT_TRUE(HasCall(calls, "FillRect 84,23,208,47" + brush(odd))) << ::testing::PrintToString(calls);
  EXPECT_TRUE(HasCall(calls, "FillRect 84,47,208,71" + brush(even)));
  EXPECT_TRUE(HasCall(calls, "FillRect 208,47,272,71" + brush(RGB(255, 0, 0))));
  EXPECT_TRUE(HasCall(calls, "FillRect 20,23,84,47" + brush(chosen)));  // the focused cell
  EXPECT_TRUE(HasCall(calls, "FillRect 84,71,208,95" + brush(chosen)));  // the selected record
  auto text = std::find_if(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.rfind("TextOut 86,73 \"Produto 3\"", 0) == 0; });
  ASSERT_NE(text, calls.end());
  EXPECT_NE(text->find("color=" + std::to_string(ink)), std::string::npos);

  // Beveled: the cell fills one pixel short and gets raised edges (the light top edge here).
  t.grid.SelectionEffect().SetBeveled(true);
  calls = t.Paint();
  EXPECT_TRUE(HasCall(calls, "FillRect 84,71,207,94" + brush(chosen)));
  EXPECT_TRUE(HasCall(calls, "FillRect 84,71,207,72" + brush(clWhite)))
      << ::testing::PrintToString(calls);
  t.grid.RowsEffect().SetActive(false);
  EXPECT_TRUE(HasCall(t.Paint(), "FillRect 84,47,208,71" + brush(clWhite)));
}

const bool g_dbGridExFontsPinned = test::PinTestFonts();

TEST(DBGridEx, APictureOfBothEffectsMatchesItsReference) {
  ASSERT_TRUE(g_dbGridExFontsPinned);
  ExBench t;
  t.Bind();
  t.grid.SetOptions(t.grid.Options() | Opt(TDBGridExOption::dgeFooter));
  t.grid.RowsEffect().SetActive(true);
  t.grid.RowsEffect().SetOddColor(RGB(255, 255, 255));
  t.grid.RowsEffect().SetEvenColor(RGB(235, 242, 250));
  t.grid.SelectionEffect().SetColor(RGB(49, 106, 197));
  t.grid.SelectionEffect().SetBeveled(true);
  for (int32_t recNo : {2, 4}) {
    t.view.SetRecNo(recNo);
    t.grid.SelectedRows().SetCurrentRowSelected(true);
  }
  TCairoDC dc(t.grid.Width(), t.grid.Height());
  t.grid.PaintTo(dc, 0, 0);
  test::ExpectReferencePicture(dc, "db-grid-effects");
}

TEST(DBGridEx, TheSelectionPanelShowsAChipPerSelectedRow) {
  ExBench t;
  t.Bind();
  TDBGridSelectionPanel panel(t.grid);
  panel.SetParent(&t.form);
  panel.SetBounds(0, 200, 100, 10);
  panel.DisplayFieldName = "PRODUTO";
  t.grid.SelectionPanel = &panel;
  t.grid.SetOptions(Opt(TDBGridExOption::dgeMultiSelect));
  for (int32_t recNo : {4, 2}) {
    t.view.SetRecNo(recNo);
    t.grid.SelectedRows().SetCurrentRowSelected(true);
  }
  ASSERT_EQ(panel.Chips().size(), 2u);
  EXPECT_EQ(panel.Chips()[0].Text, "Produto 2");  // in bookmark order
  // "Produto 4" (54 + 12 wide) does not fit beside the first in 100 pixels.
  EXPECT_EQ(panel.Chips()[1].Bounds, (TRect{4, 4 + 19 + 4, 4 + 54 + 12, 4 + 19 + 4 + 19}));
  EXPECT_EQ(panel.Height(), 4 + 19 + 4 + 19 + 4);
  EXPECT_EQ(t.Venda(), 2);  // the current row stays
}

TEST(DBGridEx, TheGrouppingPanelKeepsItsMinimumHeightAndShowsColumnTitles) {
  ExBench t;
  t.Bind();
  TDBGridGrouppingPanel panel;
  panel.SetParent(&t.form);
  panel.SetBounds(0, 200, 300, 5);
  panel.SetMinHeight(30);
  EXPECT_EQ(panel.Height(), 30);
  t.grid.SetGrouppingPanel(&panel);
  panel.SetGroupFields({"PRODUTO"});
  ASSERT_EQ(panel.Chips().size(), 1u);
  EXPECT_EQ(panel.Chips()[0].Text, "Produto");  // the column's title
  t.grid.SetGrouppingPanel(nullptr);
  EXPECT_EQ(panel.Grid(), nullptr);
}

}  // namespace
}  // namespace kuv
