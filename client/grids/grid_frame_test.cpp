/*
 * Drives a real frame on a form, with a method view fed from recordsets in memory, and checks
 * first parenting, the side panels, the Enter key and the drawing of a panel's box. The bench
 * parents the frame before any data exists; each test that uses it opens a recordset first and
 * then sets the frame's source, so binding happens in SetDataSource.
 */
#include "client/grids/grid_frame.h"

#include <gtest/gtest.h>

#include "client/grids/db_grid_panels.h"
#include "client/grids/grid_fixture_for_tests.h"
#include "client/grids/sub_grid.h"
#include "platform/controls/input_events.h"

namespace kuv {
namespace {

// Orders with two nested rowsets and no rows: the panels come from the definitions.
std::unique_ptr<TkuvRecordset> OrdersWithNestedRowsets() {
  // Only the two 'R' fields should yield panels: field 0 is plain, so panel 0 belongs to field 1.
  auto rs = test::Table({{"PEDIDO", 'N', 10}, {"ITENS", 'R', 0}, {"PAGAMENTOS", 'R', 0}}, {});
  rs->FieldDef(1).SetCaption("Itens do pedido");
  rs->FieldDef(2).SetCaption("Pagamentos");
  return rs;
}

// Members die in reverse order: the source and the view go before the frame, and the form goes
// last, after the controls parented to it.
struct TFrameBench {
  TWinControl form;
  TkuvGridFrame frame;
  TWinControl next;
  TkuvMethodView view;
  TDataSource source;
  TFrameBench() {
    form.SetBounds(0, 0, 600, 400);
    frame.SetParent(&form);
    next.SetParent(&form);
    next.SetTabStop(true);
    form.HandleNeeded();
  }
  void Open(std::unique_ptr<TkuvRecordset> rs) {
    view.SetClientRecordset(rs.release());
    source.SetDataSet(&view);
    view.Open();
  }
};

TEST(GridFrame, ANewFrameAndItsFirstParenting) {
  TkuvGridFrame loose;
  EXPECT_EQ(loose.Width(), 250);
  EXPECT_EQ(loose.Height(), 150);
  EXPECT_TRUE(loose.MasterGrid().TCustomHLGrid::Options() & dgMultiSelect);
  EXPECT_TRUE(loose.MasterGrid().CanSaveColumnsOrder());
  EXPECT_EQ(loose.GrouppingPanel(), nullptr);
  loose.SetShowGrouppingPanel(true);  // kept until the panel exists

  TWinControl form;
  form.SetBounds(0, 0, 400, 300);
  loose.SetParent(&form);
  EXPECT_EQ(loose.MasterGrid().Parent(), &loose);
  EXPECT_EQ(loose.MasterGrid().Align(), TAlign::alClient);
  EXPECT_EQ(loose.MasterGrid().Color(), clWhite);
  EXPECT_EQ(loose.MasterGrid().TitleFont().Color, clWhite);
  const TColor titleFace = ColorToRGB(loose.MasterGrid().TitleColor());
  // The sum stays below 384 when the channels average less than 128. The frame's title colour
  // gives 0 + 0 + 128 = 128.
  EXPECT_LT(GetRValue(titleFace) + GetGValue(titleFace) + GetBValue(titleFace), 3 * 128) << "white titles read on it";
  ASSERT_NE(loose.GrouppingPanel(), nullptr);
  EXPECT_EQ(loose.GrouppingPanel()->MinHeight(), 30);
  EXPECT_EQ(loose.GrouppingPanel()->Height(), 30) << "shown: it sizes itself";
  EXPECT_EQ(loose.MasterGrid().GrouppingPanel(), loose.GrouppingPanel());
  loose.SetShowGrouppingPanel(false);
  EXPECT_EQ(loose.GrouppingPanel()->MinHeight(), 0);
  EXPECT_EQ(loose.GrouppingPanel()->Height(), 0);
}

TEST(GridFrame, OnePanelPerNestedRowsetRebuiltWhenTheMasterReopens) {
  TFrameBench b;
  b.Open(OrdersWithNestedRowsets());
  b.frame.SetDataSource(&b.source);
  ASSERT_EQ(b.frame.SubGridCount(), 2);
  TSubGrid& items = b.frame.SubGrids(0);
  EXPECT_EQ(items.Caption(), "Itens do pedido");
  EXPECT_EQ(items.DataField, "ITENS");
  EXPECT_EQ(items.Align(), TAlign::alRight);
  EXPECT_EQ(items.Width(), 20);
  ASSERT_NE(items.Frame(), nullptr);
  EXPECT_EQ(items.Frame()->DataField(), "ITENS");
  EXPECT_FALSE(items.Frame()->Visible());
  // The frame is not called directly here: closing and reopening the view reaches it through its
  // data link.
  b.view.Close();
  EXPECT_EQ(b.frame.SubGridCount(), 0);
  b.view.Open();
  EXPECT_EQ(b.frame.SubGridCount(), 2);
  b.frame.SetDataSource(nullptr);  // forgets the source and empties the grid
  EXPECT_EQ(b.frame.SubGridCount(), 0);
  EXPECT_EQ(b.frame.MasterGrid().DataSource(), nullptr);
}

TEST(GridFrame, AViewWithoutNestedRowsetsHasNoPanelsAndEnterFiresOnEdit) {
  TFrameBench b;
  b.Open(test::Sales(3));
  b.frame.SetDataSource(&b.source);
  EXPECT_EQ(b.frame.SubGridCount(), 0);
  std::vector<TControl*> edits;
  b.frame.OnEdit = [&](TControl* sender) { edits.push_back(sender); };
  // The key is sent to the form, so the grid needs the focus to receive it.
  b.frame.MasterGrid().SetFocus();
  KeyDown(b.form, VK_RETURN);
  EXPECT_EQ(edits, std::vector<TControl*>{&b.frame.MasterGrid()});
  EXPECT_EQ(b.view.State(), TDataSetState::dsBrowse);  // consumed: the grid did nothing with it
}

TEST(GridFrame, ThePanelTogglesFromItsBoxAndPaintsItsHeader) {
  TFrameBench b;
  b.Open(OrdersWithNestedRowsets());
  b.frame.SetDataSource(&b.source);
  TSubGrid& panel = b.frame.SubGrids(0);
  TRecordingDC dc;
  panel.PaintTo(dc, 0, 0);
  // The 9 x 9 box at ((20 - 9) / 2, 4) with the collapsed cross.
  const std::vector<std::string>& calls = dc.Calls();
  // Matches the start of a recorded call, so trailing arguments do not matter.
  auto has = [&](const std::string& head) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(head, 0) == 0; });
  };
  // Left 5 is 11 / 2 rounded down; adding 9 to 5 and 4 gives the right and bottom edges 14 and 13.
  // Both strokes of the cross meet at the centre, 9,8.
  EXPECT_TRUE(has("Rectangle 5,4,14,13"));
  EXPECT_TRUE(has("Line 7,8 12,8"));
  EXPECT_TRUE(has("Line 9,6 9,11"));
  // Point 5,5 lies just inside the box's left edge.
  MouseDown(b.form, TMouseButton::mbLeft, panel.ClientToScreen({5, 5}));
  EXPECT_TRUE(panel.Expanded());
  EXPECT_TRUE(panel.Frame()->Visible());
  // calls refers to the recorder's own list, so has sees only the second painting after this.
  // Expanded, the box loses its vertical stroke.
  dc.ClearCalls();
  panel.PaintTo(dc, 0, 0);
  EXPECT_FALSE(has("Line 9,6 9,11"));
}

}  // namespace
}  // namespace kuv
