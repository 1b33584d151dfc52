#include "client/grids/db_grid_ex.h"

#include <gtest/gtest.h>

#include "client/grids/db_grid_panels.h"
#include "client/grids/grid_fixture_for_tests.h"
#include "client/ui/draw_helpers.h"
#include "platform/controls/popup_menu.h"

namespace kuv {
namespace {

using ExBench = test::TGridOverSales<TDBGridEx>;

TEST(DBGridEx, ANewGridIsWhiteWithTheBlendedFooterAndHiddenLayoutItems) {
  TDBGridEx grid;
  EXPECT_EQ(grid.Color(), clWhite);
  EXPECT_EQ(grid.FooterColor(), BlendColors(RGB(251, 250, 217), clBtnFace, 80));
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
