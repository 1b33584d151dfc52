// The lookup combo box over a method-view list: the filter that follows
// typed text once the keys stop, the quoting of the searched text, the
// drop-down list, keys and searching, and the list box's frame.
#include "client/frameeditors/flat_db_lookup_combo_box.h"

#include "client/frameeditors/editor_fixture_for_tests.h"
#include "client/frameeditors/frame_unit.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/screen.h"

namespace kuv {
namespace {

// Runs the combo over a method view of four rows, with a hand-driven clock behind the window
// timers. The record's CLIENTE starts at 2, so the combo shows Bia unless a test changes it.
class LookupComboBox : public test::EditorForm {
 protected:
  LookupComboBox() {
    SetWindowClock(&clock);
    clientes.SetClientRecordset(test::Table({{"CLIENTE", 'N'}, {"NOME", 'A', 30}},
                                            {{Variant(1), Variant("Ana")},
                                             {Variant(2), Variant("Bia")},
                                             {Variant(3), Variant("D'Avila")},
                                             {Variant(4), Variant("Mariana")}})
                                    .release());
    clientes.Open();
    listSource.SetDataSet(&clientes);
  }
  // The clock is a member of this fixture, so the window code must let go of it before it is
  // destroyed.
  ~LookupComboBox() override { SetWindowClock(nullptr); }
  TFlatDBLookupComboBox* PlaceCombo() {
    auto* combo = Place<TFlatDBLookupComboBox>("CLIENTE", {10, 10, 160, 31});
    combo->SetListSource(&listSource);
    combo->SetKeyField("CLIENTE");
    combo->SetListField("NOME");
    combo->SetKeyValue(Value("CLIENTE"));
    return combo;
  }
  // Moving the clock only makes a timer due; its message is delivered when the queue is processed.
  void Wait(uint32_t milliseconds) {
    clock.Advance(milliseconds);
    ProcessMessages();
  }

  TManualClock clock;
  TkuvMethodView clientes;
  TDataSource listSource;
};

// The first key comes at 0 ms and the second at 60. At 120 only 60 ms have passed since the
// second, so nothing has run yet; at 160 the 100 are full and the filter runs with both letters.
TEST_F(LookupComboBox, TwoTypedLettersFilterOnce100MillisecondsAfterTheLastKey) {
  form.Edit();
  form.FieldByName("CLIENTE").Clear();  // nothing chosen: the inline edit starts empty
  form.Post();
  auto* combo = PlaceCombo();
  std::vector<std::string> filters;
  combo->OnFilter = [&](TFlatDBLookupComboBox&, const std::string& text) { filters.push_back(text); };
  combo->SetFocus();
  PressKey(top, 'A');
  EXPECT_TRUE(combo->InlineEdit().Visible());
  EXPECT_TRUE(combo->InlineEdit().Focused());
  Wait(60);
  PressKey(top, 'N');
  Wait(60);
  EXPECT_TRUE(filters.empty()) << "the second key restarted the timer";
  Wait(40);
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_TRUE(AnsiSameText(filters[0], "an")) << filters[0];
  EXPECT_TRUE(combo->ListVisible());
  // The timer stops itself after its tick, so a longer wait adds no second call.
  Wait(500);
  EXPECT_EQ(filters.size(), 1u);
}

TEST_F(LookupComboBox, EnterInTheInlineEditTakesTheFilteredListsRowAndLeavingItClearsTheFilter) {
  auto* combo = PlaceCombo();
  int closeUps = 0;
  combo->OnCloseUp = [&](TControl*) { ++closeUps; };
  combo->SetFocus();
  PressKey(top, 'M');
  // Replaces the text typed so far in one change; "mar" leaves Mariana, key 4, as the only row.
  combo->InlineEdit().SetText("mar");
  Wait(100);
  ASSERT_TRUE(combo->ListVisible());
  EXPECT_TRUE(clientes.Filtered());
  EXPECT_EQ(clientes.RecordCount(), 1);
  PressKey(top, VK_DOWN);  // from the edit to the open list
  EXPECT_EQ(combo->List().KeyValue().ToInt(), 4);
  TypeChar(top, '\r');
  EXPECT_FALSE(combo->ListVisible());
  // Taking the row moves the focus out of the edit, which calls CloseUp a second time; by then the
  // list counts as closed and the event is not repeated.
  EXPECT_EQ(closeUps, 1);
  EXPECT_EQ(Value("CLIENTE").ToInt(), 4);
  EXPECT_FALSE(combo->InlineEdit().Visible());
  EXPECT_FALSE(clientes.Filtered());
  EXPECT_TRUE(combo->Focused());
}

TEST_F(LookupComboBox, LeavingTheInlineEditClosesTheListWithoutTakingItsRow) {
  auto* combo = PlaceCombo();
  auto* other = top.Own(std::make_unique<TFlatEdit>());
  other->SetParent(&top);
  other->SetBounds(10, 40, 90, 21);
  combo->SetFocus();
  PressKey(top, 'C');
  combo->InlineEdit().SetText("mar");
  Wait(100);
  // Moves the list to key 4, which is what the field must not receive when the focus leaves.
  PressKey(top, VK_DOWN);
  other->SetFocus();
  EXPECT_FALSE(combo->ListVisible());
  EXPECT_FALSE(combo->InlineEdit().Visible());
  EXPECT_FALSE(clientes.Filtered());
  EXPECT_EQ(Value("CLIENTE").ToInt(), 2);
  EXPECT_EQ(combo->DisplayText(), "Bia");
}

TEST_F(LookupComboBox, FilterListKeepsRowsWhoseShownFieldHoldsTheTextIgnoringCase) {
  auto* combo = PlaceCombo();
  struct {
    const char* text;
    int32_t rows;
  } cases[] = {
      {"AN", 2},          // Ana, Mariana
      {"d'a", 1},         // a single quote inside the double-quoted literal
      {"5\" tv", 0},      // a double quote: single-quoted
      {"d'a\"x", 1},      // both kinds: cut at the double quote, searching d'a
      {"\") or (1=1", 0}, // cannot end the literal early
      {"", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    combo->FilterList(c.text);
    // The empty text is the one case that switches the filter off, which brings back all four
    // rows.
    EXPECT_EQ(clientes.Filtered(), *c.text != 0);
    EXPECT_EQ(clientes.RecordCount(), c.rows);
  }
}

// The lone double quote goes into single quotes, and the empty text still gives a complete, empty
// literal.
TEST_F(LookupComboBox, SearchTextsAreQuotedSoThatTheyCannotEndTheirLiteral) {
  struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"ana", "\"ana\""},
      {"d'avila", "\"d'avila\""},
      {"5\" tv", "'5\" tv'"},
      {"d'a\"vila", "\"d'a\""},
      {"\"", "'\"'"},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteSearchText(c.text), c.quoted) << c.text;
}

TEST_F(LookupComboBox, DroppingDownShowsTheRowsUnderTheControlOrAboveItNearTheScreensBottom) {
  auto* combo = PlaceCombo();
  EXPECT_EQ(combo->DisplayText(), "Bia");
  combo->DropDown();
  TFlatDBPopupDataList& list = combo->List();
  ASSERT_TRUE(list.Visible());
  EXPECT_EQ(list.RowCount(), 4) << "the list's rows, fewer than DropDownRows";
  EXPECT_EQ(list.KeyValue().ToInt(), 2);
  TPoint below = combo->ClientToScreen({0, combo->Height()});
  EXPECT_EQ(list.BoundsRect(), (TRect{below.X, below.Y, below.X + combo->Width(), below.Y + list.Height()}));
  combo->CloseUp(false);
  EXPECT_FALSE(list.Visible());

  // The screen's data is shared beyond this test, so it is put back at the end.
  const TScreenInfo saved = Screen();
  // One pixel too short for the list under the control, which is enough to send it above.
  Screen().Height = combo->ClientToScreen({0, combo->Height()}).Y + list.Height() - 1;
  // The list is now 200 wide over a control of 150, so with right edges aligned it starts 50 to
  // the left.
  combo->SetDropDownWidth(200);
  combo->SetDropDownAlign(TDropDownAlign::daRight);
  combo->DropDown();
  TPoint above = combo->ClientToScreen({0, 0});
  EXPECT_EQ(list.Top(), above.Y - list.Height());
  EXPECT_EQ(list.BoundsRect().Right, above.X + combo->Width()) << "right edges aligned";
  Screen() = saved;
}

TEST_F(LookupComboBox, TypedKeysSearchTheOpenListAndEnterStoresTheFoundKey) {
  auto* combo = PlaceCombo();
  combo->SetFocus();
  PressKey(top, VK_DOWN, ssAlt);
  ASSERT_TRUE(combo->ListVisible());
  TypeChar(top, 'm');
  TypeChar(top, 'A');
  EXPECT_EQ(combo->SearchText(), "mA");
  EXPECT_EQ(combo->List().KeyValue().ToInt(), 4);
  TypeChar(top, 'x');  // no row: the search text stays, the row too
  EXPECT_EQ(combo->List().KeyValue().ToInt(), 4);
  TypeChar(top, '\r');
  EXPECT_FALSE(combo->ListVisible());
  EXPECT_EQ(combo->SearchText(), "");
  EXPECT_EQ(Value("CLIENTE").ToInt(), 4);
  EXPECT_EQ(combo->DisplayText(), "Mariana");

  PressKey(top, VK_DOWN, ssAlt);
  // The search moves the list to Ana, key 1, so Escape has a different row to discard.
  TypeChar(top, 'a');
  TypeChar(top, char(VK_ESCAPE));
  EXPECT_FALSE(combo->ListVisible());
  EXPECT_EQ(Value("CLIENTE").ToInt(), 4) << "Escape keeps the value";
}

// From key 2 the value goes to 3, back to 2 and then to 1, without the list opening.
TEST_F(LookupComboBox, UpAndDownStepTheClosedListAndTakeTheRowsKey) {
  auto* combo = PlaceCombo();
  combo->SetFocus();
  PressKey(top, VK_DOWN);
  EXPECT_EQ(Value("CLIENTE").ToInt(), 3);
  PressKey(top, VK_UP);
  PressKey(top, VK_UP);
  EXPECT_EQ(Value("CLIENTE").ToInt(), 1);
  EXPECT_FALSE(combo->ListVisible());
}

TEST_F(LookupComboBox, ThePlainPaintersButtonIsAScrollBarWideAndClickable) {
  auto* combo = PlaceCombo();  // at (10, 10), 150 wide: no style library, the simple painter
  ASSERT_EQ(combo->ButtonWidth(), Screen().ScrollBarWidth);
  const TPoint button{160 - combo->ButtonWidth() / 2, 20};
  MouseClick(top, button);
  EXPECT_TRUE(combo->ListVisible());
  EXPECT_TRUE(combo->Focused());
  // The second press on the button closes the open list and must not drop it down again.
  MouseClick(top, button);
  EXPECT_FALSE(combo->ListVisible());
  // The button's first pixel is at 160 less its width, so this point is the last pixel of the text
  // area.
  MouseClick(top, {160 - combo->ButtonWidth() - 1, 20});  // the text area beside it
  EXPECT_FALSE(combo->ListVisible());
}

TEST_F(LookupComboBox, TheInlineEditCoversTheTextAreaThreePixelsIn) {
  auto* combo = PlaceCombo();
  combo->SetBounds(10, 10, 200, 24);
  // With a height of 24 the edit is 24 - 2 * 3 = 18 high and ends at 21; its right edge stops 3
  // pixels before the button.
  EXPECT_EQ(combo->InlineEdit().BoundsRect(), (TRect{3, 3, 200 - combo->ButtonWidth() - 3, 21}));
  EXPECT_FALSE(combo->InlineEdit().Visible());
}

TEST_F(LookupComboBox, DropDownRowsFillHalfTheScreenInLinesOfOnePointTwoTextHeights) {
  const TScreenInfo saved = Screen();
  Screen().Height = 24 * FrameTextHeight();  // half of it: 10 lines of 1.2 text heights
  // Built after the screen height is set, because the constructor works out the row count once.
  TFlatDBLookupComboBox combo;
  EXPECT_EQ(combo.DropDownRows(), 10);
  Screen() = saved;
}

// The same box gives both colours, so the frame colour follows the parent's present colour and is
// not fixed when the box is placed.
TEST_F(LookupComboBox, TheListBoxFrameIsButtonShadowOnAButtonFaceParent) {
  TFlatDBLookupListBox* box = Place<TFlatDBLookupListBox>("CLIENTE", {10, 10, 100, 60});
  top.SetColor(clBtnFace);
  EXPECT_EQ(box->FrameColor(), clBtnShadow);
  top.SetColor(clWindow);
  EXPECT_EQ(box->FrameColor(), RGB(127, 157, 185));
}

}  // namespace
}  // namespace kuv
