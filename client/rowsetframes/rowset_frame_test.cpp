/*
 * Drives the nested rowset frames against real orders held in memory, checking the dock, the
 * layout and above all when edited items reach the parent's field. Each test builds a TItemsFrame,
 * which wires orders, form and frame together. Items edited in the frame's record view stay there
 * until the frame loses the focus or the parent frame posts, and the tests tell the two places
 * apart by comparing Items() of the frame with Items() of the orders.
 */
#include "client/rowsetframes/rowset_frame.h"

#include <gtest/gtest.h>

#include "client/framecontrols/frame_control.h"
#include "client/methodframe/frame_client.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodviews/frame_messages.h"
#include "client/methodviews/record_view.h"
#include "client/rowsetframes/rowset_frame_controls.h"
#include "client/rowsetframes/rowset_frame_fixture_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/controls/messages.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

// A rowset frame of the given kind, 400 x 200 on a form, over the items of
// the in-memory orders, the current order moved to `order`.
template <class TFrame>
struct TItemsFrame {
  // Destruction runs in reverse, so the frame goes before the form it sits on and before the
  // orders it reads.
  test::TOrdersInMemory Data;
  TWinControl Form;
  TFrame Frame;

  explicit TItemsFrame(int order = 1) {
    RegisterStandardFrameControls();
    // The order is counted from 1 and the view opens on the first row: 3 means two calls of Next.
    for (int i = 1; i < order; ++i) Data.Orders.Next();
    Form.SetBounds(0, 0, 600, 400);
    Frame.SetParent(&Form);
    Frame.SetBounds(0, 0, 400, 200);
    // Text is measured on a recording context, given before the data source and field supply
    // something to lay out.
    Frame.SetMeasureContext(std::make_unique<TRecordingDC>());
    Frame.RecordName = "ITENS";
    Frame.SetDataSource(&Data.Source);
    Frame.SetRecordField("ITENS");
  }
  // Takes the frame off the form while both are still whole, before the members are destroyed.
  ~TItemsFrame() { Frame.SetParent(nullptr); }
  TkuvRecordView& Items() { return Frame.RecordView(); }
};

TEST(RowsetFrame, TheDockMovesAppendsAndDeletesAndTellsThePosition) {
  TItemsFrame<TRowsetFrame> t;
  ASSERT_TRUE(t.Frame.Active());
  EXPECT_EQ(t.Frame.GetMethodView(), &t.Items());
  EXPECT_EQ(t.Items().State(), TDataSetState::dsEdit);  // a record view with rows is edited at once
  EXPECT_TRUE(t.Frame.Dock().Visible());
  EXPECT_EQ(t.Frame.Dock().BoundsRect(), (TRect{1, 0, 1 + TRowsetDock::kWidth, 200}));
  EXPECT_EQ(t.Frame.Dock().Button(2).Hint, "Inserir");
  EXPECT_EQ(t.Frame.PositionText(), "1/2");

  // Sent through the form to cover hit testing as well: x 8 lies inside the dock, which starts at
  // 1, and y 28 must fall on the second button.
  MouseClick(t.Form, {8, 1 + 22 + 5});  // Próximo
  EXPECT_EQ(t.Frame.PositionText(), "2/2");
  EXPECT_EQ(t.Items().FieldByName("PRODUTO").AsString(), "Porca");
  t.Frame.ButtonClick(0);  // Anterior
  EXPECT_EQ(t.Frame.PositionText(), "1/2");
  t.Frame.ButtonClick(2);  // Inserir
  EXPECT_EQ(t.Frame.PositionText(), "(ins)");
  t.Items().FieldByName("PRODUTO").SetAsString("Arruela");
  // The new row joins the two saved ones at the end, so the position turns from "(ins)" to "3/3".
  t.Items().Post();
  EXPECT_EQ(t.Frame.PositionText(), "3/3");

  std::vector<std::string> deleted;
  t.Frame.OnRecordDataDelete = [&](TCustomMethodFrame& sender, const std::string& record, TField* field) {
    EXPECT_EQ(&sender, &t.Frame);
    EXPECT_EQ(field, nullptr);
    deleted.push_back(record);
  };
  // The cursor stands on the third row, the last one; deleting it leaves the cursor on the new
  // last row, hence "2/2".
  t.Frame.ButtonClick(3);  // Apagar
  EXPECT_EQ(deleted, std::vector<std::string>{"ITENS"});
  EXPECT_EQ(t.Items().RecordCount(), 2);
  EXPECT_EQ(t.Frame.PositionText(), "2/2");
}

TEST(RowsetFrame, PagesStandBesideTheDockAndTheContentIsAtLeast90High) {
  TItemsFrame<TRowsetFrame> t;
  // The dock takes its width from the 400 of the frame, and the first page starts where the dock's
  // width ends.
  EXPECT_EQ(t.Frame.AvailableWidth(), 400 - TRowsetDock::kWidth);
  ASSERT_GE(t.Frame.PageCount(), 1);
  EXPECT_EQ(t.Frame.Page(0).Left(), TRowsetDock::kWidth);
  EXPECT_FALSE(t.Frame.Page(0).AutoScroll);
  EXPECT_EQ(t.Frame.ContentHeight(), TRowsetFrame::kMinContentHeight);  // two short fields
}

TEST(RowsetFrame, AnEmptyRecordFieldGetsNoRowOfItsOwnAndShowsNoPosition) {
  // Order 3 holds a null ITENS, so the view opens with no rows and has nothing to put into edit.
  TItemsFrame<TRowsetFrame> t(3);
  EXPECT_EQ(t.Items().State(), TDataSetState::dsBrowse);
  EXPECT_EQ(t.Items().RecordCount(), 0);
  EXPECT_EQ(t.Frame.PositionText(), "");
  EXPECT_EQ(t.Data.Orders.State(), TDataSetState::dsBrowse);  // nothing marked the order edited
}

TEST(RowsetFrame, FollowsTheParentsCurrentRow) {
  TItemsFrame<TRowsetFrame> t;
  // Ends the edit state that opening the view began, so the move to order 2 meets no pending item.
  t.Items().Cancel();
  t.Data.Orders.Next();
  EXPECT_EQ(t.Frame.PositionText(), "1/1");
  EXPECT_EQ(t.Items().FieldByName("PRODUTO").AsString(), "Parafuso");
}

TEST(RowsetFrame, LeavingWritesTheRowsIntoTheParentsField) {
  TItemsFrame<TRowsetFrame> t;
  t.Items().FieldByName("QUANTIDADE").SetAsInteger(11);
  // Declared after the fixture, so it is destroyed before the form that is its parent.
  TWinControl elsewhere;
  elsewhere.SetParent(&t.Form);
  t.Frame.SetFocus();
  elsewhere.SetFocus();  // the frame loses the focus
  EXPECT_EQ(t.Items().State(), TDataSetState::dsBrowse);
  // Leaving posts the item but only edits the order: the rows are in its field, and the order
  // still waits for its own post.
  EXPECT_EQ(t.Data.Orders.State(), TDataSetState::dsEdit);
  EXPECT_EQ(t.Data.Items(), (std::vector<std::string>{"Prego:11", "Porca:5"}));
}

TEST(RowsetFrame, FocusMovingIntoTheFramesOwnControlsWritesNothing) {
  TItemsFrame<TRowsetFrame> t;
  t.Items().FieldByName("QUANTIDADE").SetAsInteger(11);
  t.Frame.SetFocus();
  // A page is a child of the frame, so the focus is still inside it and the order keeps the old
  // 10.
  t.Frame.Page(0).SetFocus();  // the page of its fields
  EXPECT_EQ(t.Items().State(), TDataSetState::dsEdit);  // still being edited
  EXPECT_EQ(t.Data.Items(), (std::vector<std::string>{"Prego:10", "Porca:5"}));
}

// The user's path: the quantity typed into the item's editor, then a click
// on a control of the order outside the frame.
TEST(RowsetFrame, TypingInAnItemThenFocusingTheOrderWritesTheItem) {
  TItemsFrame<TRowsetFrame> t;
  TWinControl orderField;
  orderField.SetParent(&t.Form);
  orderField.SetBounds(420, 0, 100, 20);
  // Field controls follow the item definition: 0 is PRODUTO, 1 is QUANTIDADE.
  auto* quantity = dynamic_cast<TFrameControl*>(t.Frame.FieldControl(1));
  ASSERT_NE(quantity, nullptr);
  quantity->ActivateAndFocus();
  TWinControl* editor = quantity->GetEditor();
  ASSERT_TRUE(editor && editor->Focused());
  // The result expected below is 11, not 1011, so typing must replace the old quantity rather than
  // extend it.
  for (char c : std::string("11")) TypeChar(t.Form, c);
  orderField.SetFocus();
  EXPECT_EQ(t.Items().State(), TDataSetState::dsBrowse);
  EXPECT_EQ(t.Data.Items(), (std::vector<std::string>{"Prego:11", "Porca:5"}));
}

// Saving the order writes the items being edited, wherever the focus is.
TEST(RowsetFrame, PostingTheParentFrameWritesTheNestedRows) {
  TItemsFrame<TRowsetFrame> t;
  RegisterRowsetFrameControls();
  // Both the registration and the editor kind come before SetMethodView, since the order frame
  // picks its field controls from them.
  t.Data.Orders.ResultSymbolDef(1).EditorKind = 2;  // the items as a nested frame
  TkuvMethodFrame order;
  order.SetParent(&t.Form);
  order.SetBounds(0, 200, 400, 200);
  order.SetMeasureContext(std::make_unique<TRecordingDC>());
  order.SetViewType(TViewType::vtFields);
  order.SetMethodView(&t.Data.Orders);
  auto* items = dynamic_cast<TRowsetFrame*>(order.FieldControl(1));
  ASSERT_NE(items, nullptr);
  items->RecordView().FieldByName("QUANTIDADE").SetAsInteger(12);
  // No focus moves here, so the nested rows can reach the order only through the post itself.
  order.Post();
  EXPECT_EQ(t.Data.Orders.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(t.Data.Items(), (std::vector<std::string>{"Prego:12", "Porca:5"}));
  // Detaches the order frame from the view while both still exist.
  order.SetMethodView(nullptr);
}

TEST(RowsetFrame, ReloadingFieldInformationRebuildsTheFrame) {
  TItemsFrame<TRowsetFrame> t;
  t.Frame.SetBounds(0, 0, 420, 200);  // a relayout
  // More than one layout so far is what makes the count of 1 below prove a rebuild.
  ASSERT_GT(t.Frame.LayoutCount(), 1);
  t.Frame.Perform(MF_RELOADFIELDINFO);
  EXPECT_TRUE(t.Frame.Active());
  EXPECT_EQ(t.Frame.LayoutCount(), 1);  // built anew
  EXPECT_NE(t.Frame.FieldControl(0), nullptr);
}

TEST(SingleRowsetFrame, ShowsTheDockOnlyFromTheSecondRow) {
  // Order 2 has a single item, the case in which this kind of frame hides its dock.
  TItemsFrame<TSingleRowsetFrame> t(2);
  EXPECT_FALSE(t.Frame.AlwaysShow());
  EXPECT_EQ(t.Frame.Margins.Left, 2);
  EXPECT_EQ(t.Frame.Margins.Right, 0);
  EXPECT_FALSE(t.Frame.Dock().Visible());
  EXPECT_EQ(t.Frame.AvailableWidth(), 400);
  EXPECT_EQ(t.Frame.Page(0).Left(), 0);

  // The pending row counts as the second: the dock appears and the page shifts right by its width,
  // until Cancel leaves one row again.
  t.Items().Append();
  EXPECT_TRUE(t.Frame.Dock().Visible());
  EXPECT_EQ(t.Frame.PositionText(), "(ins)");
  EXPECT_EQ(t.Frame.AvailableWidth(), 400 - TRowsetDock::kWidth);
  EXPECT_EQ(t.Frame.Page(0).Left(), TRowsetDock::kWidth);
  t.Items().Cancel();
  EXPECT_FALSE(t.Frame.Dock().Visible());
}

}  // namespace
}  // namespace kuv
