// The edit control: typing and keys over the selection, the clipboard, the
// modified flag and change event, limits, case and margins, and its picture.
#include <gtest/gtest.h>

#include "platform/controls/edit.h"
#include "platform/controls/input_events.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/recording_dc.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

// Each test starts with an empty, focused edit inside top. Keys go to top and reach the edit
// through the focus, so moving the focus also moves where keys land. OnChange is set before any
// text, so changes counts SetText too.
struct EditTest : ::testing::Test {
  TWinControl top;
  // top owns the edit and frees it, so the pointer is never deleted here; top must stay declared
  // first because this initializer uses it.
  TEdit* edit = top.Own(std::make_unique<TEdit>());
  int changes = 0;

  void SetUp() override {
    top.SetBounds(0, 0, 200, 50);
    edit->SetParent(&top);
    edit->SetBounds(10, 10, 100, 20);
    edit->OnChange = [this](TControl*) { ++changes; };
    edit->SetFocus();
  }
  // The address of owner serves as the key that Open, Clear, SetText and Close share, so all four
  // need the same variable. ASSERT_TRUE leaves only this function when the clipboard cannot be
  // opened; the calling test goes on.
  static void SetClipboardText(const std::string& text) {
    TClipboard& clipboard = TClipboard::Instance();
    int owner = 0;
    ASSERT_TRUE(clipboard.Open(&owner));
    clipboard.Clear(&owner);
    clipboard.SetText(&owner, text);
    clipboard.Close(&owner);
  }
  static std::string ClipboardText() {
    TClipboard& clipboard = TClipboard::Instance();
    int owner = 0;
    EXPECT_TRUE(clipboard.Open(&owner));
    std::string text = clipboard.GetText(&owner);
    clipboard.Close(&owner);
    return text;
  }
  // Types text; upper-case letters and digits stand for their keys.
  void Type(const std::string& text) {
    for (char c : text) TypeChar(top, c);
  }
};

TEST_F(EditTest, KeysEditAroundTheCaretAndSelection) {
  struct Case {
    const char* Name;
    std::vector<std::pair<uint16_t, TShiftState>> Keys;
    std::string Typed;
    std::string Text;
    int32_t SelStart, SelLength;
  };
  // Keys run before Typed, both from "abcde" with the caret at 5. For "shift extends", Left puts
  // caret and anchor at 4, two shifted Lefts take the caret to 2, and Z replaces the selected
  // "cd": "abZe" with the caret at 3.
  const Case cases[] = {
      {"typing appends", {}, "ab", "abcdeab", 7, 0},
      {"left then type inserts", {{VK_LEFT, 0}, {VK_LEFT, 0}}, "X", "abcXde", 4, 0},
      {"home then backspace does nothing", {{VK_HOME, 0}}, "\b", "abcde", 0, 0},
      {"backspace removes the character before", {}, "\b", "abcd", 4, 0},
      {"delete removes the character after", {{VK_HOME, 0}, {VK_DELETE, 0}}, "", "bcde", 0, 0},
      {"shift extends, typing replaces", {{VK_LEFT, 0}, {VK_LEFT, ssShift}, {VK_LEFT, ssShift}}, "Z", "abZe", 3, 0},
      {"shift home selects to the start", {{VK_LEFT, 0}, {VK_HOME, ssShift}}, "", "abcde", 0, 4},
      {"left on a selection collapses to its start", {{VK_HOME, ssShift}, {VK_LEFT, 0}}, "", "abcde", 0, 0},
      {"ctrl A selects all", {{'A', ssCtrl}}, "", "abcde", 0, 5},
      {"control characters are not inserted", {}, "\x01\t", "abcde", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    edit->SetText("abcde");
    edit->SetSelStart(5);
    for (auto [key, shift] : c.Keys) KeyDown(top, key, shift);
    Type(c.Typed);
    EXPECT_EQ(edit->Text(), c.Text);
    EXPECT_EQ(edit->SelStart(), c.SelStart);
    EXPECT_EQ(edit->SelLength(), c.SelLength);
  }
}

TEST_F(EditTest, NewTextClearsModifiedAndUserChangesSetIt) {
  edit->SetText("abc");
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(edit->Modified());
  EXPECT_EQ(edit->CaretPos(), 0);
  Type("x");
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(edit->Modified());
  EXPECT_EQ(edit->Perform(EM_GETMODIFY), 1);
  edit->Perform(EM_SETMODIFY, 0);
  EXPECT_FALSE(edit->Modified());
  // Moving the caret is no change.
  KeyDown(top, VK_END);
  // The caret went from 1 to 4 here. The count also shows that clearing the flag through
  // EM_SETMODIFY fired no event.
  EXPECT_EQ(changes, 2);
}

TEST_F(EditTest, PasteReplacesTheSelectionWithTheFirstLineAndCopyCutFillTheClipboard) {
  edit->SetText("hello world");
  edit->SetSelStart(6);
  edit->SetSelLength(5);
  // Only "there" is taken, up to the line break. It replaces "world" at 6 to 11, so the caret ends
  // at 6 + 5 = 11.
  SetClipboardText("there\r\nnext line");
  KeyDown(top, 'V', ssCtrl);
  EXPECT_EQ(edit->Text(), "hello there");
  EXPECT_EQ(edit->CaretPos(), 11);
  EXPECT_TRUE(edit->Modified());

  edit->SetSelStart(0);
  edit->SetSelLength(5);
  KeyDown(top, 'C', ssCtrl);
  EXPECT_EQ(ClipboardText(), "hello");
  KeyDown(top, 'X', ssCtrl);
  EXPECT_EQ(edit->Text(), " there");
  EXPECT_EQ(ClipboardText(), "hello");
}

TEST_F(EditTest, ReadOnlyRefusesChangesButCopies) {
  edit->SetText("fixed");
  edit->Perform(EM_SETREADONLY, 1);
  // With everything selected, typing, Backspace, paste, cut and Delete would each have something
  // to remove, so an unchanged text shows that each was refused.
  edit->SelectAll();
  SetClipboardText("other");
  Type("z\b");
  edit->PasteFromClipboard();
  edit->CutToClipboard();
  KeyDown(top, VK_DELETE);
  EXPECT_EQ(edit->Text(), "fixed");
  EXPECT_FALSE(edit->Modified());
  edit->CopyToClipboard();
  EXPECT_EQ(ClipboardText(), "fixed");
  // Code still replaces the selection.
  edit->SetSelText("set");
  EXPECT_EQ(edit->Text(), "set");
}

TEST_F(EditTest, APasswordCharacterStandsForEachCharacterAndKeepsTheTextOffTheClipboard) {
  edit->SetText("abc");
  edit->SetPasswordChar('*');
  edit->SetSelStart(1);
  edit->SetSelLength(1);
  TRecordingDC dc;
  edit->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
  std::string calls = ::testing::PrintToString(dc.Calls());
  // PrintToString quotes each recorded call and escapes the quotes inside it, hence the
  // backslashes in the searched text. The y of 3 comes from (20 - 13) / 2, rounded down.
  EXPECT_NE(calls.find("TextOut 1,3 \\\"***\\\""), std::string::npos) << calls;
  EXPECT_EQ(calls.find("abc"), std::string::npos) << calls;
  SetClipboardText("kept");
  edit->CopyToClipboard();
  edit->CutToClipboard();
  EXPECT_EQ(ClipboardText(), "kept");
  EXPECT_EQ(edit->Text(), "abc");
}

TEST_F(EditTest, MaxLengthCutsTypedAndPastedText) {
  edit->SetMaxLength(4);
  edit->SetText("ab");
  edit->SetSelStart(2);
  // Two of the four places are taken, so only "cd" fits.
  SetClipboardText("cdef");
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), "abcd");
  Type("x");
  EXPECT_EQ(edit->Text(), "abcd");
  EXPECT_EQ(changes, 2);  // the new text and the paste; the refused key changed nothing
}

TEST_F(EditTest, UpperCaseCoversWindows1252LettersInTypedPastedAndExistingText) {
  edit->SetText(std::string("ação"_w));
  edit->SetCharCase(TEditCharCase::ecUpperCase);
  EXPECT_EQ(edit->Text(), "AÇÃO"_w);
  // The _w texts hold one byte per letter, which makes 4 the end of "AÇÃO"; in UTF-8 it would take
  // 6 bytes.
  edit->SetSelStart(4);
  Type(std::string("é"_w));
  SetClipboardText(std::string("ñb"_w));
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), "AÇÃOÉÑB"_w);
}

TEST_F(EditTest, EnteringSelectsAllUnlessAutoSelectIsOff) {
  TEdit* other = top.Own(std::make_unique<TEdit>());
  other->SetParent(&top);
  other->SetText("second");
  // Takes the focus away from edit, so that its own SetFocus below is a real entry and meets the
  // AutoSelect setting.
  other->SetFocus();
  EXPECT_EQ(other->SelLength(), 6);
  edit->SetAutoSelect(false);
  edit->SetText("first");
  edit->SetFocus();
  EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(EditTest, MarginsTravelThroughTheirMessagesAndPlaceTheText) {
  edit->Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MakeLParam(4, 7));
  EXPECT_EQ(edit->Perform(EM_GETMARGINS), MakeLParam(4, 7));
  // Without EC_LEFTMARGIN the 99 is ignored and the left margin stays 4.
  edit->Perform(EM_SETMARGINS, EC_RIGHTMARGIN, MakeLParam(99, 2));
  EXPECT_EQ(edit->LeftMargin(), 4);
  EXPECT_EQ(edit->RightMargin(), 2);

  edit->SetText("abc");
  edit->SetSelStart(1);
  edit->SetSelLength(1);
  TRecordingDC dc;
  edit->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
  const std::vector<std::string>& calls = dc.Calls();
  auto has = [&](const std::string& prefix) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  };
  // The text at the left margin, in the middle of the 20 pixels' height (13
  // high), the selected "b" one character further on its highlight, the caret after it.
  EXPECT_TRUE(has("TextOut 4,3 \"abc\"")) << ::testing::PrintToString(calls);
  // At 6 pixels a character, "b" starts at 4 + 6 = 10 and the caret stands at 4 + 12 = 16,
  // reaching from 3 down to 3 + 13 = 16.
  EXPECT_TRUE(has("TextOut 10,3 \"b\"")) << ::testing::PrintToString(calls);
  EXPECT_TRUE(has("Line 16,3 16,16")) << ::testing::PrintToString(calls);
}

TEST_F(EditTest, SelectionMessagesClampToTheText) {
  edit->SetText("abcdef");
  edit->Perform(EM_SETSEL, 2, -1);
  EXPECT_EQ(edit->SelText(), "cdef");
  EXPECT_EQ(edit->Perform(EM_GETSEL), MakeLParam(2, 6));
  // The anchor 50 is cut to 6 and the caret goes to 1, before it; SelStart takes the smaller of
  // the two, and the length is 6 - 1 = 5.
  edit->Perform(EM_SETSEL, 50, 1);
  EXPECT_EQ(edit->SelStart(), 1);
  EXPECT_EQ(edit->SelLength(), 5);
  edit->SetSelLength(100);
  EXPECT_EQ(edit->SelLength(), 5);
  edit->SetSelText("Z");
  EXPECT_EQ(edit->Text(), "aZ");
}

}  // namespace
}  // namespace kuv
