// The flat data-aware edit, memo and rich edit: paste rules, the dropped
// control characters, Enter in a memo, and who keeps the frame's keys.
#include "client/frameeditors/flat_db_edit.h"

#include "client/frameeditors/editor_fixture_for_tests.h"
#include "client/frameeditors/flat_db_memo.h"
#include "client/frameeditors/flat_rich_edit.h"
#include "client/frameeditors/frame_unit.h"

namespace kuv {
namespace {

using FlatDBEdit = test::EditorForm;

// Typing puts the record into edit mode, and the field has the text once the focus has left. That
// is why Escape later restores "Anax" and not "Ana": the first change has already been written to
// the field.
TEST_F(FlatDBEdit, ShowsTheFieldAndWritesTypedTextWhenLeft) {
  auto* edit = Place<TFlatDBEdit>("NOME");
  auto* other = Place<TFlatDBEdit>("SITUACAO", {10, 40, 130, 61});
  EXPECT_EQ(edit->Text(), "Ana");
  EXPECT_TRUE(edit->ReadOnly()) << "until the record edits";
  edit->SetFocus();
  edit->SetSelStart(3);
  TypeChar(top, 'x');
  EXPECT_EQ(form.State(), TDataSetState::dsEdit);
  EXPECT_EQ(edit->Text(), "Anax");
  other->SetFocus();
  EXPECT_EQ(Value("NOME").ToString(), "Anax");
  // Escape puts the field's value back.
  edit->SetFocus();
  edit->SetSelStart(4);
  TypeChar(top, 'y');
  TypeChar(top, char(VK_ESCAPE));
  EXPECT_EQ(edit->Text(), "Anax");
}

TEST_F(FlatDBEdit, DropsTypedEnterLineFeedAndTab) {
  auto* edit = Place<TFlatDBEdit>("NOME");
  edit->SetFocus();
  edit->SetSelStart(3);
  for (char c : {'\r', '\n', '\t'}) TypeChar(top, c);
  EXPECT_EQ(edit->Text(), "Ana");
}

// In the first case the tab and the line break go and \xE9 becomes \xC9. The expected text is
// split into two literals because a hex escape would swallow the C and D that follow it.
TEST_F(FlatDBEdit, PasteUpperCasesAndDropsControlCharactersUnlessKeepCase) {
  struct {
    bool keepCase;
    const char* mask;
    const char* clipboard;
    const char* text;            // the edit's text after pasting over "Ana" at its end
    const char* clipboardAfter;  // what the clipboard holds then
  } cases[] = {
      {false, "", "b\xE9\tc\r\nd", "AnaB\xC9" "CD", "b\xE9\tc\r\nd"},
      {true, "", "b\xE9\tc", "Anab\xE9\tc", "b\xE9\tc"},
      // The mask takes letters, digits and blanks only, and formats them back onto the clipboard.
      {false, ">LL-000;0;_", "sp/12", "AnaSP-12_", "SP-12_"},
      {true, "LL-000;0;_", "sp/123", "Anasp-123", "sp-123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard);
    // The paste of the previous case leaves the record editing, so it is cancelled to start again
    // from "Ana".
    form.Cancel();
    form.FieldByName("NOME").EditMask = c.mask;
    auto* edit = Place<TFlatDBEdit>("NOME");
    edit->SetKeepCase(c.keepCase);
    SetClipboardText(c.clipboard);
    edit->SetFocus();
    edit->SetSelStart(3);
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), c.text);
    EXPECT_EQ(edit->CaretPos(), int32_t(edit->Text().size()));
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(ClipboardText(), c.clipboardAfter);
    delete edit;
  }
}

TEST_F(FlatDBEdit, PasteReplacesTheSelection) {
  auto* edit = Place<TFlatDBEdit>("NOME");
  SetClipboardText("bia");
  edit->SetFocus();
  edit->SelectAll();
  edit->PasteFromClipboard();
  // KeepCase is off by default, hence "BIA" from "bia".
  EXPECT_EQ(edit->Text(), "BIA");
}

// A typed return becomes the two characters \r\n here, where the single-line edit drops it. The
// pasted text keeps both its line break and its lower case.
TEST_F(FlatDBEdit, EnterInAMemoBreaksTheLineAndPasteKeepsLines) {
  auto* memo = Place<TFlatDBMemo>("OBS", {10, 10, 200, 80});
  memo->SetFocus();
  TypeChar(top, 'a');
  TypeChar(top, '\r');
  TypeChar(top, 'b');
  EXPECT_EQ(memo->Text(), "a\r\nb");
  SetClipboardText("c\r\nd");
  memo->PasteFromClipboard();
  EXPECT_EQ(memo->Text(), "a\r\nbc\r\nd");
  EXPECT_NE(memo->Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
}

// The same edit answers 0 and then 1, so the reply follows KeepCase at the time of the message and
// is not fixed when the control is placed.
TEST_F(FlatDBEdit, MemoRichEditAndAKeepCaseEditKeepTheFramesKeys) {
  auto* edit = Place<TFlatDBEdit>("NOME");
  auto* memo = Place<TFlatDBMemo>("OBS");
  auto* rich = Place<TFlatRichEdit>("OBS");
  EXPECT_EQ(edit->Perform(WM_KUV_FILTERKEYS()), 0);
  edit->SetKeepCase(true);
  EXPECT_EQ(edit->Perform(WM_KUV_FILTERKEYS()), 1);
  EXPECT_EQ(memo->Perform(WM_KUV_FILTERKEYS()), 1);
  EXPECT_EQ(rich->Perform(WM_KUV_FILTERKEYS()), 1);
  // Message numbers from 0xC000 up are the range Windows hands out for registered messages.
  EXPECT_GE(WM_KUV_FILTERKEYS(), 0xC000u);
}

TEST_F(FlatDBEdit, TheMemoDrawsItsLinesTwoPixelsDownInsideThePaintersBorder) {
  auto* memo = Place<TFlatDBMemo>("OBS", {10, 10, 200, 80});
  memo->SetText("um\r\ndois");
  // Earlier drawing is forgotten, so the two TextOut calls counted below belong to this repaint.
  surface.ClearCalls();
  memo->Invalidate();
  top.Update();
  std::vector<std::string> texts;
  for (const std::string& call : surface.Calls())
    if (call.rfind("TextOut", 0) == 0) texts.push_back(call.substr(0, call.find(" color=")));
  ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(surface.Calls());
  // The memo's corner is at (10, 10), so the first line starts one pixel to the right and two
  // down.
  EXPECT_EQ(texts[0].substr(0, texts[0].find('"')), "TextOut 11,12 ");
}

}  // namespace
}  // namespace kuv
