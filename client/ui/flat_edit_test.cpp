// The flat edit: upper-case paste, the hint while empty, Enter and the
// dialog keys, and the picture a snapshot takes.
#include "client/ui/flat_edit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/controls/input_events.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

struct FlatEditTest : ::testing::Test {
  TRecordingDC surface;
  TWinControl top;
  TFlatEdit* edit = top.Own(std::make_unique<TFlatEdit>());
  int changes = 0, validations = 0;

  void SetUp() override {
    top.SetBounds(0, 0, 200, 60);
    top.SetSurface(&surface);
    edit->SetParent(&top);
    edit->SetBounds(10, 10, 120, 21);
    edit->OnChange = [this](TControl*) { ++changes; };
    edit->OnValidade = [this](TControl*) { ++validations; };
    top.HandleNeeded();
  }
  // The text drawn in the last paint of the window.
  std::vector<std::string> PaintedText() {
    surface.ClearCalls();
    edit->Invalidate();
    top.Update();
    std::vector<std::string> texts;
    for (const std::string& call : surface.Calls())
      if (call.rfind("TextOut", 0) == 0) texts.push_back(call);
    return texts;
  }
};

TEST_F(FlatEditTest, PasteInsertsTheClipboardTextInUpperCase) {
  TClipboard& clipboard = TClipboard::Instance();
  ASSERT_TRUE(clipboard.Open(this));
  clipboard.Clear(this);
  clipboard.SetText(this, "abc");
  clipboard.Close(this);
  edit->SetFocus();
  edit->SetText("12");
  edit->SetSelStart(1);
  changes = 0;
  edit->Perform(WM_PASTE);
  EXPECT_EQ(edit->Text(), "1ABC2");
  EXPECT_EQ(edit->CaretPos(), 4);
  EXPECT_TRUE(edit->Modified());
  EXPECT_EQ(changes, 1);
  TypeChar(top, 'x');  // typed text keeps its case
  EXPECT_EQ(edit->Text(), "1ABCx2");
}

TEST_F(FlatEditTest, TheHintShowsInTheButtonShadowColourOnlyWhileTheTextIsEmpty) {
  edit->SetEmptyText("Pesquisar");
  // The edit's own text goes to a memory bitmap: what reaches the window
  // beside it is the hint.
  std::vector<std::string> texts = PaintedText();
  ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
  // Inset by 3 from the edit at (10, 10), centred in the 15 pixels left: 1 down.
  EXPECT_EQ(texts[0].substr(0, texts[0].find(" font=")),
            "TextOut 13,14 \"Pesquisar\" color=" + std::to_string(int32_t(clBtnShadow)));
  edit->SetFocus();
  TypeChar(top, 'a');
  EXPECT_TRUE(PaintedText().empty());
}

TEST_F(FlatEditTest, EnterFiresOnValidadeOnceAndGoesNoFurther) {
  int offered = 0;
  top.WindowProc = [&, previous = top.WindowProc](TMessage& m) {
    if (m.Msg == CM_CHILDKEY) ++offered;
    previous(m);
  };
  edit->SetText("abc");
  edit->SetFocus();
  KeyDown(top, VK_RETURN);
  TypeChar(top, '\r');
  EXPECT_EQ(validations, 1);
  EXPECT_EQ(edit->Text(), "abc");  // no line break went in
  EXPECT_EQ(offered, 1);           // the form was offered the key first
  TypeChar(top, '\n');
  EXPECT_EQ(validations, 2);
  EXPECT_EQ(edit->Perform(WM_GETDLGCODE) & (DLGC_WANTTAB | DLGC_WANTALLKEYS), 0);
}

TEST_F(FlatEditTest, EnteringSelectsAllEvenWithoutAutoSelect) {
  edit->SetAutoSelect(false);
  edit->SetText("abc");
  edit->SetFocus();
  EXPECT_EQ(edit->SelLength(), 3);
}

TEST_F(FlatEditTest, ASnapshotDrawsTheTextInsideTheEditsMargins) {
  edit->SetText("abc");
  edit->Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MakeLParam(4, 3));
  TRecordingDC dc;
  edit->SetControlState(edit->ControlState() | csPaintCopy);
  edit->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
  edit->SetControlState(edit->ControlState() & ~csPaintCopy);
  std::vector<std::string> calls = dc.Calls();
  auto text = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("TextOut", 0) == 0; });
  ASSERT_NE(text, calls.end());
  // 4 + 2 across; 3 - 1 down, the line centred in the 17 pixels left.
  EXPECT_EQ(text->substr(0, text->find(" \"")), "TextOut 6,4");
  // Emptied, the snapshot shows the hint as the screen does.
  edit->SetEmptyText("Pesquisar");
  edit->SetText("");
  TRecordingDC empty;
  edit->SetControlState(edit->ControlState() | csPaintCopy);
  edit->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&empty));
  edit->SetControlState(edit->ControlState() & ~csPaintCopy);
  EXPECT_NE(std::find_if(empty.Calls().begin(), empty.Calls().end(),
                         [](const std::string& c) { return c.find("\"Pesquisar\" color=" + std::to_string(int32_t(clBtnShadow))) != std::string::npos; }),
            empty.Calls().end());
}

TEST_F(FlatEditTest, APrintedWindowShowsTheEditsHintInItsPlace) {
  edit->SetEmptyText("Pesquisar");
  TRecordingDC printed;
  top.Perform(WM_PRINT, reinterpret_cast<uintptr_t>(&printed), PRF_CLIENT | PRF_CHILDREN);
  std::vector<std::string> hints;
  for (const std::string& call : printed.Calls())
    if (call.find("\"Pesquisar\"") != std::string::npos) hints.push_back(call.substr(0, call.find(" font=")));
  // Where the screen shows it (the edit at 10, 10).
  EXPECT_EQ(hints, (std::vector<std::string>{"TextOut 13,14 \"Pesquisar\" color=" + std::to_string(int32_t(clBtnShadow))}));
}

}  // namespace
}  // namespace kuv
