/*
 * Drives two popups on a shown form through clicks, typed letters and keys, and checks the chips,
 * the drop-down and the field. Both popups use the same customer rows, but the first alone has a
 * field, TXT, where the results of selecting are read. The drop-down belongs to the process, so
 * the second popup serves to show how it passes from one control to another. Tests that depend on
 * the drop-down having faded in set up a manual clock before the form, advance it and process the
 * waiting messages.
 */
#include "client/checklists/db_popup_check_list_box.h"

#include <gtest/gtest.h>

#include "client/checklists/check_list_box_fixture_for_tests.h"
#include "client/framecontrols/frame_buttons.h"
#include "client/grids/db_grid_panels.h"
#include "client/ui/drop_down_form.h"
#include "client/ui/flat_edit.h"
#include "client/ui/plain_painter.h"
#include "client/ui/std_painter.h"
#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/form.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/screen.h"

namespace kuv {
namespace {

// Initialised at start-up, so the fonts are pinned before a test measures or paints text.
const bool kPopupCheckListFontsPinned = test::PinTestFonts();

// Two popups over the customers in a shown form, the first bound to TXT.
struct TPopupForm : test::TCheckListData {
  TForm form;
  TDBPopupCheckListBox first, second;

  TPopupForm() {
    form.SetBounds(20, 20, 400, 300);
    for (TDBPopupCheckListBox* popup : {&first, &second}) {
      popup->List().SetMeasureContext(std::make_unique<TRecordingDC>());
      popup->SetParent(&form);
      popup->SetKeyField("CLIENTE");
      popup->SetDisplayField("NOME");
      popup->SetDisplayCode("SIGLA");
      // The popups share this view without owning it. It comes from the base struct, which is
      // destroyed after them.
      popup->List().SetListView(&customers);
    }
    first.SetBounds(10, 10, 120, 19);
    second.SetBounds(10, 100, 160, 19);
    first.SetDataSource(&source);
    first.SetDataField("TXT");
    form.Show();
    // The rows have to be there before the selection is loaded, as loading looks the field's keys
    // up among them.
    first.List().BindList();
    first.List().LoadSelection();
  }
  ~TPopupForm() {
    // Closes a drop-down left open while the form and both popups still exist.
    if (TDropDownForm* open = TDBPopupCheckListBox::OpenDropDown()) open->Close();
  }
  // The letters go to the form and reach the edit because it has the focus. The search runs after
  // each one: for "AI" the list is built at "A", and "I" changes just the filter.
  void Type(const std::string& text) {
    first.SearchEdit().SetFocus();
    for (char c : text) TypeChar(form, c);
  }
};

// The window clock of a test: drop-downs fade in as the test advances it.
struct TPopupClockScope {
  TManualClock clock;
  TPopupClockScope() { SetWindowClock(&clock); }
  // Takes the clock out of use before it is destroyed.
  ~TPopupClockScope() { SetWindowClock(nullptr); }
};

TEST(DBPopupCheckListBox, ItsHeightFollowsTheRowsOfChips) {
  TPopupForm t;
  t.first.SetBounds(10, 10, 50, 19);  // two items of 26 do not fit beside each other
  EXPECT_EQ(t.first.Height(), TDBPopupCheckListBox::kMinHeight);
  // One line of items: the spacing, an item of 13 + 4, the spacing, and the plain painter's border above and below.
  const int32_t border = StdPainter::GetComboBoxBorderWidth(&t.first);
  ASSERT_EQ(border, TPlainPainter::kBorderWidth);
  // Selecting in the inner list is enough: the panel gets a chip, and its change makes the control
  // grow.
  t.first.List().SelectKey(Variant(1));
  ASSERT_EQ(t.first.SelectionPanel().ItemCount(), 1);
  // The panel needs 21, which with the border is more than the minimum of 19.
  EXPECT_EQ(t.first.Height(), 2 + 17 + 2 + 2 * border);
  EXPECT_EQ(t.first.SelectionPanel().Left(), border) << "inside the border";
  EXPECT_EQ(t.first.SelectionPanel().Top(), border);
  EXPECT_EQ(t.first.Button().BoundsRect().Right, t.first.Width() - border);
  t.first.List().SelectKey(Variant(2));
  t.first.List().SelectKey(Variant(3));
  EXPECT_EQ(t.edited.FieldByName("TXT").AsString(), "(1,2,3)");
  TDBGridSelectionPanel& panel = t.first.SelectionPanel();
  ASSERT_EQ(panel.ItemCount(), 3);
  EXPECT_GT(panel.Item(2).Bounds.Top, panel.Item(0).Bounds.Top) << "the third item wraps";
  EXPECT_EQ(t.first.Height(), panel.MaxHeight() + 2 * border);
  // The search edit stands after the last item.
  EXPECT_EQ(t.first.SearchEdit().Left(), border + panel.Item(2).Bounds.Right + panel.Metrics().Spacing);
  EXPECT_EQ(t.first.SearchEdit().Top(), border + panel.Item(2).Bounds.Top + panel.Metrics().VerticalInset);
}

TEST(DBPopupCheckListBox, TheProcessHasOneDropDownAsWideAsItsControlAndAHundredHigh) {
  TPopupForm t;
  t.first.DropDown();
  TDropDownForm* open = TDBPopupCheckListBox::OpenDropDown();
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(t.first.DroppedDown());
  EXPECT_EQ(t.first.List().Parent(), open);
  EXPECT_TRUE(t.first.List().Visible());
  EXPECT_EQ(open->Width(), 120);
  EXPECT_EQ(open->Height(), TDBPopupCheckListBox::kDropDownHeight);
  // Dropping the second popup down frees the first one's form, which must give its list back
  // beforehand.
  t.second.DropDown();
  EXPECT_FALSE(t.first.DroppedDown());
  EXPECT_EQ(t.first.List().Parent(), &t.first) << "the first list came back, hidden";
  EXPECT_FALSE(t.first.List().Visible());
  EXPECT_TRUE(t.second.DroppedDown());
  EXPECT_EQ(TDBPopupCheckListBox::OpenDropDown()->Width(), 160);
  t.second.CloseUp();
  EXPECT_EQ(TDBPopupCheckListBox::OpenDropDown(), nullptr);
  EXPECT_EQ(t.second.List().Parent(), &t.second);
}

TEST(DBPopupCheckListBox, TheLookupButtonAtTheRightDropsTheInnerListDownAndClosesIt) {
  // Declared before the form and so destroyed after it: the manual clock is still in place while
  // the popups and their drop-down go.
  TPopupClockScope scope;
  TPopupForm t;  // the first popup at (10, 10), 120 x 19 on the form's client
  const int32_t width = t.first.Button().Width();
  ASSERT_EQ(width, Screen().ScrollBarWidth) << "the plain painter's combo-box button width";
  const int32_t border = TPlainPainter::kBorderWidth;  // the button stands inside it
  EXPECT_EQ(t.first.Button().BoundsRect(), (TRect{120 - border - width, border, 120 - border, 19 - border}));
  // The middle of the button in the form's coordinates: the popup starts at (10, 10), so y 20 is
  // 10 down in a control 19 high.
  const TPoint button{10 + 120 - border - width / 2, 20};
  EXPECT_NE(dynamic_cast<TFlatButtonLookup*>(ControlAtPos(t.form, button)), nullptr);
  MouseClick(t.form, button);
  ASSERT_TRUE(t.first.DroppedDown());
  EXPECT_EQ(&t.first.ShownList(), &t.first.List());
  // Anchored half a button width left of the bottom-right corner.
  const TPoint corner = t.first.ClientToScreen({120 - width / 2, 19});
  // The anchor is a square of 2 by 2 starting at the point that DropDown computes.
  EXPECT_EQ(TDBPopupCheckListBox::OpenDropDown()->Shadow().AnchorRect(),
            (TRect{corner.X, corner.Y, corner.X + 2, corner.Y + 2}));
  scope.clock.Advance(200);  // faded in: the drop-down watches the presses outside it
  ProcessMessages();
  // This press is outside the drop-down and on the button at once. It has to leave the list
  // closed, not close it and drop it down again.
  MouseClick(t.form, button);
  EXPECT_FALSE(t.first.DroppedDown());
  // One pixel left of the button's edge.
  MouseClick(t.form, {10 + 120 - border - 1 - width, 20});  // beside the button: the search edit
  EXPECT_FALSE(t.first.DroppedDown());
  EXPECT_TRUE(t.first.SearchEdit().Focused());
}

TEST(DBPopupCheckListBox, TypedTextFiltersTheSearchListAndEnterSelectsAndStores) {
  TPopupForm t;
  // The case of the letters does not count: "ai" is in Caio, while Ana and Bia do not contain it,
  // nor do the codes AN, BI and CA.
  t.Type("AI");
  TDBFlatCheckListBox* search = t.first.SearchList();
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(t.first.DroppedDown());
  EXPECT_EQ(&t.first.ShownList(), search);
  TkuvCustomMethodView& rows = *search->ListView();
  EXPECT_EQ(rows.Filter(), "(poslowercase(\"AI\",NOME)>0) or (poslowercase(\"AI\",SIGLA)>0)");
  ASSERT_EQ(rows.RecordCount(), 1);
  EXPECT_EQ(rows.FieldByName("NOME").AsString(), "Caio");
  // Enter selects key 3 in the inner list, which writes the field, and then empties the edit,
  // which closes the drop-down.
  KeyDown(t.form, VK_RETURN);
  EXPECT_EQ(t.edited.FieldByName("TXT").AsString(), "(3)");
  EXPECT_EQ(t.first.SearchEdit().Text(), "");
  EXPECT_FALSE(t.first.DroppedDown()) << "an empty search closes the drop-down";
  ASSERT_EQ(t.first.SelectionPanel().ItemCount(), 1);
  EXPECT_EQ(t.first.SelectionPanel().Item(0).Caption, "CA");
  // A typed double quote cannot end the literal: the text goes in single quotes.
  t.Type("a\"");
  EXPECT_EQ(t.first.SearchList()->ListView()->Filter(),
            "(poslowercase('a\"',NOME)>0) or (poslowercase('a\"',SIGLA)>0)");
  // No name or code contains a double quote, so the filter is valid but matches nothing.
  EXPECT_EQ(t.first.SearchList()->ListView()->RecordCount(), 0);
  KeyDown(t.form, VK_ESCAPE);
  EXPECT_FALSE(t.first.DroppedDown());
  EXPECT_EQ(t.first.SearchEdit().Text(), "");
}

// The drop-down previews its list's keys: the popup's handler takes them first.
TEST(DBPopupCheckListBox, KeysOfTheListInTheDropDownReachThePopupFirst) {
  TPopupClockScope scope;
  TManualClock& clock = scope.clock;
  TPopupForm t;
  // Waits until the drop-down shows and gives the focus to its list, so that the keys sent next
  // pass through the drop-down form and not through the edit.
  const auto showDropDown = [&] {
    clock.Advance(200);  // the fade has ended: the drop-down shows
    ProcessMessages();
    TDropDownForm* open = TDBPopupCheckListBox::OpenDropDown();
    EXPECT_TRUE(open && open->Visible() && open->KeyPreview());
    t.first.ShownList().SetFocus();
    return open;
  };
  t.Type("a");  // all three customers
  TDropDownForm* open = showDropDown();
  ASSERT_EQ(&t.first.ShownList(), t.first.SearchList());
  // The filter leaves Ana, Bia and Caio with Ana current; Down moves to Bia, whose key is 2.
  KeyDown(*open, VK_DOWN);
  KeyDown(*open, VK_RETURN);
  EXPECT_EQ(t.edited.FieldByName("TXT").AsString(), "(2)") << "the second row found, selected and stored";
  EXPECT_FALSE(t.first.DroppedDown());

  // The point is given within the button and converted by way of the screen to the form's
  // coordinates.
  MouseClick(t.form, t.form.ScreenToClient(t.first.Button().ClientToScreen({2, 2})));
  open = showDropDown();
  ASSERT_EQ(&t.first.ShownList(), &t.first.List());
  KeyDown(*open, VK_RETURN);  // not searching: Enter is the list's
  EXPECT_TRUE(t.first.DroppedDown());
  KeyDown(*open, VK_ESCAPE);
  EXPECT_FALSE(t.first.DroppedDown());
  // Escape came through the form's own key handler, which closes the form without freeing it; the
  // list is back all the same.
  EXPECT_EQ(t.first.List().Parent(), &t.first);
}

TEST(DBPopupCheckListBox, AnInlineListIsSearchedByItsTexts) {
  TPopupForm t;
  t.first.SetDataSource(nullptr);  // its customers would drop the letters from TXT
  // Declared after the form it is placed on, so it is destroyed first.
  TDBPopupCheckListBox popup;
  popup.List().SetMeasureContext(std::make_unique<TRecordingDC>());
  popup.SetParent(&t.form);
  popup.SetBounds(10, 150, 120, 19);
  popup.SetLookupTrans("list:'A','Alfa','B','Beta'");
  popup.SetDataSource(&t.source);
  popup.SetDataField("TXT");
  // Binding turns the four texts into two rows, A with Alfa and B with Beta.
  popup.List().BindList();
  popup.SearchEdit().SetFocus();
  for (char c : std::string("et")) TypeChar(t.form, c);
  ASSERT_NE(popup.SearchList(), nullptr);
  TkuvCustomMethodView& rows = *popup.SearchList()->ListView();
  // No display field is set, so VALUE is searched, and without a display code there is no second
  // term. "et" is in Beta and not in Alfa.
  EXPECT_EQ(rows.Filter(), "(poslowercase(\"et\",VALUE)>0)");
  ASSERT_EQ(rows.RecordCount(), 1);
  KeyDown(t.form, VK_RETURN);
  // The key B is a string and is therefore stored in quotes.
  EXPECT_EQ(t.edited.FieldByName("TXT").AsString(), "('B')");
}

TEST(DBPopupCheckListBox, ChipsPicture) {
  TPopupForm t;
  t.first.SetBounds(10, 10, 200, 19);
  // Keys 1 and 3 give two chips, which a control 200 wide holds side by side.
  for (int32_t key : {1, 3}) t.first.List().SelectKey(Variant(key));
  TCairoDC dc(t.first.Width(), t.first.Height());
  // Painted into a context of the control's own size, so the picture holds nothing of the form
  // around it.
  t.first.PaintTo(dc, 0, 0);
  test::ExpectReferencePicture(dc, "popup_check_list_chips");
}

}  // namespace
}  // namespace kuv
