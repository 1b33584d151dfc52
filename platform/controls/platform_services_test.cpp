// Action-list shortcuts, dialog keys and characters, the next-control
// message, cursors chosen per point, and classes made by name for streaming.
#include <gtest/gtest.h>

#include "platform/controls/action_list.h"
#include "platform/controls/input_events.h"
#include "platform/controls/persistent_classes.h"
#include "platform/controls/registered_messages.h"
#include "platform/core/exception.h"
#include "platform/os/program_path.h"

namespace kuv {
namespace {

class TKeyTaker : public TWinControl {
 public:
  explicit TKeyTaker(std::vector<std::string>* log = nullptr) : log_(log) { SetTabStop(true); }
  bool TakeDialogKeys = false;
  bool Loading = false;

 protected:
  void KeyDown(uint16_t& key, TShiftState) override {
    if (log_) log_->push_back(Name() + " key " + std::to_string(key));
  }
  void Loaded() override {
    Loading = (ComponentState() & csLoading) != 0;
    TWinControl::Loaded();
  }
  void WndProc(TMessage& message) override {
    if ((message.Msg == CM_DIALOGKEY || message.Msg == CM_DIALOGCHAR) && TakeDialogKeys) {
      if (log_) log_->push_back(Name() + (message.Msg == CM_DIALOGKEY ? " dialog key " : " dialog char ") +
                                std::to_string(message.WParam));
      message.Result = 1;
      return;
    }
    if (message.Msg == WM_SETCURSOR) SetCursor(PointFromLParam(message.LParam).X < 10 ? crHandPoint : crDefault);
    TWinControl::WndProc(message);
  }

 private:
  std::vector<std::string>* log_;
};

struct PlatformForm : ::testing::Test {
  std::vector<std::string> log;
  TWinControl form;
  TKeyTaker* a = form.Own(std::make_unique<TKeyTaker>(&log));
  TKeyTaker* b = form.Own(std::make_unique<TKeyTaker>(&log));
  void SetUp() override {
    form.SetBounds(0, 0, 200, 100);
    a->SetName("a");
    b->SetName("b");
    for (TKeyTaker* c : {a, b}) c->SetParent(&form);
    a->SetBounds(0, 0, 50, 20);
    b->SetBounds(0, 30, 50, 20);
  }
};

TEST_F(PlatformForm, AnActionShortcutWorksWhereverTheFocusIsAndStopsTheKey) {
  // The list belongs to b; the focus is on a.
  TActionList* list = b->Own(std::make_unique<TActionList>());
  TAction* action = list->AddAction();
  action->SetShortCut(ShortCut('N', ssCtrl));
  int runs = 0;
  action->OnExecute = [&](TAction*) { ++runs; };
  a->SetFocus();
  KeyDown(form, 'N', ssCtrl);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(log.empty());  // a never saw the key
  KeyDown(form, 'N');        // no Ctrl: not the shortcut
  EXPECT_EQ(runs, 1);
  action->SetEnabled(false);
  KeyDown(form, 'N', ssCtrl);
  EXPECT_EQ(runs, 1);
  list->RemoveAction(action);
  EXPECT_EQ(list->ActionCount(), 0);
}

TEST_F(PlatformForm, EnterLeftOverGoesToTheFormAsADialogKey) {
  b->TakeDialogKeys = true;
  a->SetFocus();
  KeyDown(form, VK_RETURN);
  EXPECT_EQ(log, (std::vector<std::string>{"a key 13", "b dialog key 13"}));
  log.clear();
  EXPECT_TRUE(DialogChar(form, 'x'));
  EXPECT_EQ(log, (std::vector<std::string>{"b dialog char 120"}));
  b->TakeDialogKeys = false;
  EXPECT_FALSE(DialogChar(form, 'x'));
}

TEST_F(PlatformForm, TheNextControlMessageMovesTheFocusBothWays) {
  a->SetFocus();
  form.Perform(WM_NEXTDLGCTL, 0);
  EXPECT_TRUE(b->Focused());
  form.Perform(WM_NEXTDLGCTL, 1);
  EXPECT_TRUE(a->Focused());
}

TEST_F(PlatformForm, TheControlChoosesItsCursorPerPoint) {
  MouseMove(form, {5, 5});
  EXPECT_EQ(CurrentCursor(), crHandPoint);
  MouseMove(form, {20, 5});
  EXPECT_EQ(CurrentCursor(), crDefault);
}

TEST_F(PlatformForm, ReadComponentMakesTheRegisteredClassAndCallsLoadedAfterTheProperties) {
  RegisterClass("TKeyTaker", [] { return std::make_unique<TKeyTaker>(); });
  bool loadingWhileRead = false;
  TComponent* made = ReadComponent("tkeytaker", form, [&](TComponent& c) {
    loadingWhileRead = (c.ComponentState() & csLoading) != 0;
    c.SetName("read");
  });
  EXPECT_TRUE(loadingWhileRead);
  EXPECT_EQ(made->Owner(), &form);
  EXPECT_EQ(form.FindComponent("read"), made);
  EXPECT_TRUE(static_cast<TKeyTaker*>(made)->Loading);  // Loaded ran while still marked loading
  EXPECT_FALSE(made->ComponentState() & csLoading);
  EXPECT_THROW(ReadComponent("TNoSuchClass", form, nullptr), Exception);
}

TEST(CmdLineSwitch, OnlySlashAndTheWholeNameInAnyCase) {
  EXPECT_TRUE(FindCmdLineSwitch({"prog", "/TEST"}, "test"));
  EXPECT_TRUE(FindCmdLineSwitch({"prog", "x", "/test"}, "test"));
  EXPECT_FALSE(FindCmdLineSwitch({"/test"}, "test"));  // the program itself
  EXPECT_FALSE(FindCmdLineSwitch({"prog", "-test"}, "test"));
  EXPECT_FALSE(FindCmdLineSwitch({"prog", "/tests"}, "test"));
  EXPECT_FALSE(FindCmdLineSwitch({"prog", "test"}, "test"));
}

TEST(RegisteredMessages, OneNameInAnyCaseGivesOneNumberAboveTheFixedMessages) {
  uint32_t first = RegisterWindowMessage("WM_TEST_REGISTERED_A");
  EXPECT_GE(first, 0xC000u);
  EXPECT_LE(first, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessage("wm_test_registered_a"), first);
  EXPECT_NE(RegisterWindowMessage("WM_TEST_REGISTERED_B"), first);
}

}  // namespace
}  // namespace kuv
