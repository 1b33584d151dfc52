// Monitors, get-message hooks, activation by messages and by the mouse, the
// application's deactivation and modal loops.
#include "platform/controls/application.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/form.h"
#include "platform/controls/get_message_hook.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/monitors.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/screen.h"

namespace kuv {
namespace {

// A form that writes down its activation messages and answers mouse
// activation as told.
class TActivationForm : public TForm {
 public:
  TActivationForm(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {
    SetBounds(0, 0, 60, 40);
  }
  intptr_t MouseAnswer = MA_ACTIVATE;
  int Clicks = 0;

 protected:
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_NCACTIVATE) log_.push_back(name_ + " nc" + std::to_string(message.WParam));
    if (message.Msg == WM_ACTIVATE) log_.push_back(name_ + " activate" + std::to_string(message.WParam));
    if (message.Msg == WM_LBUTTONDOWN) ++Clicks;
    if (message.Msg == WM_MOUSEACTIVATE) {
      message.Result = MouseAnswer;
      return;
    }
    TForm::WndProc(message);
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { SetWindowClock(&clock); }
  void TearDown() override {
    SetActiveWindow(nullptr);
    for (HHOOK hook : hooks) UnhookGetMessageHook(hook);
    SetWindowClock(nullptr);
    SetApplicationTerminated(false);
    SetMonitors({});
  }
  TActivationForm* Make(const std::string& name) {
    forms.push_back(std::make_unique<TActivationForm>(log, name));
    return forms.back().get();
  }
  // Installs a hook that writes down the messages it sees and swallows one kind.
  void Hook(uint32_t swallowed = WM_NULL) {
    hooks.push_back(SetGetMessageHook([this, swallowed](TMsg& msg) {
      seen.push_back(msg.Message);
      if (msg.Message == swallowed) msg.Message = WM_NULL;
    }));
  }

  TManualClock clock;
  std::vector<std::string> log;
  std::vector<std::unique_ptr<TActivationForm>> forms;
  std::vector<HHOOK> hooks;
  std::vector<uint32_t> seen;
};

TEST_F(ApplicationTest, MonitorsDefaultToTheScreenAndAnswerTheFirstThatMeetsARect) {
  std::vector<TMonitor> monitors = Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].BoundsRect, (TRect{0, 0, Screen().Width, Screen().Height}));
  SetMonitors({{{0, 0, 1280, 800}, {0, 0, 1280, 760}}, {{1280, 0, 2560, 1024}, {1280, 0, 2560, 1024}}});
  monitors = Monitors();
  EXPECT_EQ(WorkAreaRect(), (TRect{0, 0, 1280, 760}));
  EXPECT_EQ(MonitorFromRect(monitors, {1270, 10, 1300, 20}), &monitors[0]);
  EXPECT_EQ(MonitorFromRect(monitors, {1300, 10, 1310, 20}), &monitors[1]);
  EXPECT_EQ(MonitorFromRect(monitors, {-50, -50, -10, -10}), nullptr);
}

TEST_F(ApplicationTest, HooksSeePostedTimerMouseAndKeyMessagesAndMaySwallowThem) {
  TActivationForm* form = Make("f");
  form->Show();
  int keys = 0;
  form->OnKeyDown = [&](TControl*, uint16_t&, TShiftState) { ++keys; };
  Hook(WM_KEYDOWN);
  PostMessage(form->Handle(), WM_USER, 0, 0);
  SetTimer(form->Handle(), 1, 10);
  clock.Advance(10);
  ProcessMessages();
  KillTimer(form->Handle(), 1);
  MouseClick(*form, {5, 5});
  KeyDown(*form, 'A');
  EXPECT_EQ(seen, (std::vector<uint32_t>{WM_USER, WM_TIMER, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN}));
  EXPECT_EQ(form->Clicks, 1);
  EXPECT_EQ(keys, 0);  // swallowed
}

TEST_F(ApplicationTest, AHookMayRemoveItselfAndAnotherWhileRunning) {
  HHOOK older = SetGetMessageHook([this](TMsg&) { seen.push_back(1); });
  hooks.push_back(older);
  HHOOK self = 0;
  self = SetGetMessageHook([&](TMsg&) {
    seen.push_back(2);
    UnhookGetMessageHook(self);
    UnhookGetMessageHook(older);
  });
  TMsg msg{0, WM_USER, 0, 0};
  EXPECT_TRUE(CallGetMessageHooks(msg));
  TMsg again{0, WM_USER, 0, 0};
  CallGetMessageHooks(again);
  EXPECT_EQ(seen, (std::vector<uint32_t>{2}));
  EXPECT_FALSE(UnhookGetMessageHook(self));
}

TEST_F(ApplicationTest, ActivationSendsNonClientActivationBeforeActivation) {
  TActivationForm* a = Make("a");
  TActivationForm* b = Make("b");
  a->Show();
  b->Show();
  EXPECT_EQ(log, (std::vector<std::string>{"a nc1", "a activate1", "a nc0", "a activate0", "b nc1", "b activate1"}));
  EXPECT_TRUE(b->CaptionActive());
  EXPECT_FALSE(a->CaptionActive());
}

TEST_F(ApplicationTest, APressActivatesAWindowUnlessItRefusesMouseActivation) {
  TActivationForm* a = Make("a");
  TActivationForm* b = Make("b");
  a->Show();
  b->Show();
  MouseClick(*a, {5, 5});
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(a->Clicks, 1);
  b->MouseAnswer = MA_NOACTIVATE;
  MouseClick(*b, {5, 5});
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(b->Clicks, 1);
  b->MouseAnswer = MA_NOACTIVATEANDEAT;
  MouseClick(*b, {5, 5});
  EXPECT_EQ(b->Clicks, 1);  // eaten
}

TEST_F(ApplicationTest, DeactivationLeavesNoWindowActiveAndPostsTheMessageToTheHooks) {
  TActivationForm* a = Make("a");
  a->Show();
  Hook();
  DeactivateApplication();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_TRUE(seen.empty());
  ProcessMessages();
  EXPECT_EQ(seen, (std::vector<uint32_t>{CM_DEACTIVATE}));
}

TEST_F(ApplicationTest, ModalLoopsEndAcceptedCancelledOrTerminated) {
  TActivationForm* form = Make("f");
  form->HandleNeeded();
  bool done = false;
  auto state = [&] { return done ? TModalLoopState::mlAccepted : TModalLoopState::mlRunning; };

  // A timer still to come is waited for on the window clock.
  form->OnKeyDown = [&](TControl*, uint16_t&, TShiftState) { done = true; };
  SetTimer(form->Handle(), 7, 500);
  form->WindowProc = [&, old = form->WindowProc](TMessage& m) {
    if (m.Msg == WM_TIMER) {
      KillTimer(form->Handle(), 7);
      PostMessage(form->Handle(), WM_KEYDOWN, 'X', 0);
    }
    old(m);
  };
  EXPECT_EQ(RunModalLoop(state), TModalLoopState::mlAccepted);
  EXPECT_EQ(clock.Now(), 500u);

  done = false;
  EXPECT_EQ(RunModalLoop(state), TModalLoopState::mlCancelled);  // nothing left to come

  PostMessage(form->Handle(), WM_USER, 0, 0);
  SetApplicationTerminated(true);
  EXPECT_EQ(RunModalLoop(state), TModalLoopState::mlTerminated);
}

}  // namespace
}  // namespace kuv
