// Frame edits: one shared edit lent to whichever frame edit is active,
// moved by clicks and tabs, writing back what was typed when it leaves,
// and password characters in place of the text.
#include "client/framecontrols/frame_db_edit.h"

#include <gtest/gtest.h>

#include "platform/controls/input_events.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/memory_data_set_for_tests.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

// The window of a frame that hears which frame control became active.
class TTestFrameSite : public TWinControl, public TFrameControlSite {
 public:
  void SetActiveFrameControl(TFrameControl* control) override { active = control; }
  TFrameControl* active = nullptr;
};

// One integer field "N" over rows of a data source.
struct TIntegerSource {
  explicit TIntegerSource(int32_t value) : data({value}, {"N", TFieldType::ftInteger, 0, 1}) {
    data.Open();
    source.SetDataSet(&data);
  }
  test::TMemoryDataSet<int32_t> data;
  TDataSource source;
};

struct FrameDBEditTest : ::testing::Test {
  TRecordingDC surface;
  TTestFrameSite top;

  void SetUp() override {
    top.SetBounds(0, 0, 300, 600);
    top.SetSurface(&surface);
    top.HandleNeeded();
  }
  void TearDown() override { FreeSharedFrameEdit(); }

  TFrameDBEdit* AddEdit(int row, TIntegerSource* field = nullptr) {
    auto* edit = top.Own(std::make_unique<TFrameDBEdit>());
    edit->SetParent(&top);
    edit->SetBounds(10, 10 + row * 25, 120, 21);
    if (field) {
      edit->SetDataSource(&field->source);
      edit->SetDataField("N");
    }
    return edit;
  }
  int WindowedChildren() {
    int count = 0;
    for (int i = 0; i < top.ControlCount(); ++i) count += top.Controls(i)->IsWindowed();
    return count;
  }
};

TEST_F(FrameDBEditTest, TabbingThroughTwentyFrameEditsMovesOneEditControl) {
  std::vector<TFrameDBEdit*> edits;
  for (int i = 0; i < 20; ++i) edits.push_back(AddEdit(i));
  // The frame moves on with Tab through the key handler each edit lends.
  for (size_t i = 0; i < edits.size(); ++i)
    edits[i]->OnEditorKeyDown = [&, i](TControl*, uint16_t& key, TShiftState) {
      if (key != VK_TAB || i + 1 == edits.size()) return;
      key = 0;
      edits[i + 1]->ActivateAndFocus();
    };
  edits[0]->ActivateAndFocus();
  TWinControl* editor = edits[0]->GetEditor();
  for (size_t i = 1; i < edits.size(); ++i) {
    PressKey(top, VK_TAB);
    ASSERT_EQ(TFrameControl::ActiveControl(), edits[i]) << i;
    EXPECT_EQ(edits[i]->GetEditor(), editor);
    EXPECT_FALSE(edits[i - 1]->Active());
    EXPECT_EQ(editor->BoundsRect(), edits[i]->BoundsRect());
    EXPECT_TRUE(editor->Focused());
    EXPECT_EQ(WindowedChildren(), 1);
  }
  EXPECT_EQ(top.active, edits.back());
}

TEST_F(FrameDBEditTest, AClickMovesTheEditAndTheOldFieldHearsTheExitAndKeepsWhatWasTyped) {
  TIntegerSource first(11), second(22);
  TFrameDBEdit* a = AddEdit(0, &first);
  TFrameDBEdit* b = AddEdit(1, &second);
  EXPECT_EQ(a->Text(), "11");
  MouseClick(top, {20, 15});
  TFrameDBEditChild& edit = SharedFrameEdit();
  ASSERT_EQ(TFrameControl::ActiveControl(), a);
  EXPECT_EQ(edit.Text(), "11");
  EXPECT_TRUE(edit.Focused());
  std::vector<TFrameControl*> exits;
  edit.WindowProc = [&, previous = edit.WindowProc](TMessage& m) {
    if (m.Msg == CM_EXIT) exits.push_back(edit.GetFrameParent());
    previous(m);
  };
  TypeChar(top, '5');  // the press reached the edit: its caret stands before the text
  MouseClick(top, {20, 40});
  EXPECT_EQ(exits, std::vector<TFrameControl*>{a});
  EXPECT_EQ(first.data.FieldByName("N").AsString(), "511");
  EXPECT_FALSE(a->Active());
  EXPECT_TRUE(b->Active());
  EXPECT_EQ(top.active, b);
  EXPECT_EQ(edit.GetFrameParent(), b);
  EXPECT_EQ(edit.Text(), "22");
  EXPECT_EQ(edit.BoundsRect(), b->BoundsRect());
  b->SetBounds(40, 35, 90, 21);  // the active control's editor follows it
  EXPECT_EQ(edit.BoundsRect(), b->BoundsRect());
  a->SetBounds(40, 10, 90, 21);
  EXPECT_EQ(edit.BoundsRect(), b->BoundsRect());
}

TEST_F(FrameDBEditTest, PasswordEditsPaintOneCharacterPerTextCharacter) {
  TIntegerSource secret(12345);
  TFrameDBEdit* edit = AddEdit(0, &secret);
  edit->SetPasswordChar('*');
  surface.ClearCalls();
  top.Invalidate();
  top.Update();
  std::string calls;
  for (const std::string& call : surface.Calls()) calls += call + "\n";
  EXPECT_NE(calls.find("\"*****\""), std::string::npos) << calls;
  EXPECT_EQ(calls.find("12345"), std::string::npos) << calls;
  // The shared edit takes the password character with the field.
  edit->ActivateAndFocus();
  EXPECT_EQ(SharedFrameEdit().PasswordChar(), '*');
  EXPECT_EQ(SharedFrameEdit().Text(), "12345");
}

TEST_F(FrameDBEditTest, FreeingTheActiveControlOrTheSharedEditForgetsThem) {
  TFrameDBEdit* edit = AddEdit(0);
  edit->Activate();
  delete edit;
  EXPECT_EQ(TFrameControl::ActiveControl(), nullptr);
  EXPECT_EQ(SharedFrameEdit().GetFrameParent(), nullptr);
  EXPECT_EQ(SharedFrameEdit().Parent(), nullptr);
  TFrameDBEditChild* shared = &SharedFrameEdit();
  delete shared;
  // A new one is made on the next use.
  EXPECT_EQ(SharedFrameEdit().GetFrameParent(), nullptr);
}

}  // namespace
}  // namespace kuv
