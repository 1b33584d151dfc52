/*
 * Drives real forms through Show, Hide, Close and SetActiveWindow and checks what activation,
 * stacking, focus, mouse capture and keys do in response. The forms write their activation and
 * their end into one shared log, so a test can compare the exact order of events across several
 * forms. TopLevelWindows lists the windows from bottom to top, so the last entry is the topmost.
 */
#include "platform/controls/form.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/top_level_windows.h"
#include "platform/core/exception.h"

namespace kuv {
namespace {

// A form that writes down the activation messages it gets.
class TActivationLog : public TForm {
 public:
  explicit TActivationLog(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  // Runs before the TCustomForm part is destroyed, so a form freed while active logs "freed" last:
  // the deactivation that follows no longer reaches the override below.
  ~TActivationLog() override { log_->push_back(name_ + " freed"); }

 protected:
  void Activated() override {
    log_->push_back(name_ + " active");
    TForm::Activated();
  }
  void Deactivated() override {
    log_->push_back(name_ + " inactive");
    TForm::Deactivated();
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class FormTest : public ::testing::Test {
 protected:
  // The fixture keeps ownership; a test that lets a form free itself must first release its
  // unique_ptr.
  TActivationLog* Make(const std::string& name) {
    forms.push_back(std::make_unique<TActivationLog>(&log, name));
    forms.back()->SetBounds(0, 0, 50, 40);
    return forms.back().get();
  }
  void TearDown() override {
    // Drops the activation first, so that freeing the forms one after another starts with none of
    // them active.
    SetActiveWindow(nullptr);
    for (auto& f : forms) f.reset();
  }

  // Declared before forms so that it is destroyed after them: their destructors still write to it.
  std::vector<std::string> log;
  std::vector<std::unique_ptr<TActivationLog>> forms;
};

TEST_F(FormTest, ShowingActivatesAndHidingPassesActivationDown) {
  TForm* a = Make("a");
  TForm* b = Make("b");
  a->Show();
  b->Show();
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_TRUE(b->Active());
  EXPECT_FALSE(a->Active());
  EXPECT_EQ(TopLevelWindows(), (std::vector<TWinControl*>{a, b}));
  b->Hide();
  EXPECT_EQ(GetActiveWindow(), a);
  // a goes inactive before b becomes active, and hiding b hands the activation back to a, the next
  // window down.
  EXPECT_EQ(log, (std::vector<std::string>{"a active", "a inactive", "b active", "b inactive", "a active"}));
  EXPECT_EQ(TopLevelWindows(), (std::vector<TWinControl*>{a}));
}

TEST_F(FormTest, APopupThatRefusesActivationShowsWithoutTakingIt) {
  TForm* main = Make("main");
  TForm* popup = Make("popup");
  popup->SetExStyle(WS_EX_NOACTIVATE);
  main->Show();
  popup->Show();
  EXPECT_EQ(GetActiveWindow(), main);
  // The refusal holds for a direct request too, though the popup stands on top of the active form.
  EXPECT_FALSE(SetActiveWindow(popup));
  EXPECT_EQ(TopLevelWindows().back(), popup);
  EXPECT_EQ(log, (std::vector<std::string>{"main active"}));
}

TEST_F(FormTest, StayOnTopFormsStayAboveLaterOnes) {
  TForm* tool = Make("tool");
  TForm* a = Make("a");
  TForm* b = Make("b");
  tool->SetFormStyle(TFormStyle::fsStayOnTop);
  tool->Show();
  a->Show();
  b->Show();
  EXPECT_EQ(TopLevelWindows(), (std::vector<TWinControl*>{a, b, tool}));
  SetActiveWindow(a);
  // Activating a raises it above b but not above tool.
  EXPECT_EQ(TopLevelWindows(), (std::vector<TWinControl*>{b, a, tool}));
  tool->SetFormStyle(TFormStyle::fsNormal);
  // Losing the style does not move the window; it only lets b pass it on its next activation.
  EXPECT_EQ(TopLevelWindows(), (std::vector<TWinControl*>{b, a, tool}));
  SetActiveWindow(b);
  EXPECT_EQ(TopLevelWindows(), (std::vector<TWinControl*>{a, tool, b}));
}

TEST_F(FormTest, CloseAsksCloseQueryAndFollowsTheCloseAction) {
  TActivationLog* form = Make("f");
  form->Show();
  bool allow = false;
  form->OnCloseQuery = [&](TCustomForm*, bool& canClose) { canClose = allow; };
  form->Close();
  // CloseQuery answered false, so Close returned before choosing an action.
  EXPECT_TRUE(form->Visible());

  allow = true;
  form->Close();
  EXPECT_FALSE(form->Visible());

  form->Show();
  form->OnClose = [](TCustomForm*, TCloseAction& action) { action = TCloseAction::caNone; };
  form->Perform(WM_CLOSE);
  EXPECT_TRUE(form->Visible());

  form->OnClose = [](TCustomForm*, TCloseAction& action) { action = TCloseAction::caFree; };
  form->Close();
  EXPECT_EQ(log.back(), "f active");  // freed only once the messages run
  (void)forms.back().release();
  // The unique_ptr gave the form up just before, since CM_RELEASE makes the form delete itself and
  // a second owner would free it again.
  ProcessMessages();
  EXPECT_EQ(log.back(), "f freed");
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_TRUE(TopLevelWindows().empty());
}

TEST_F(FormTest, TheActiveControlGetsTheFocusWhenTheFormBecomesActive) {
  TForm* a = Make("a");
  TForm* b = Make("b");
  auto* first = a->Own(std::make_unique<TWinControl>());
  auto* second = a->Own(std::make_unique<TWinControl>());
  first->SetParent(a);
  second->SetParent(a);
  b->Show();
  a->SetActiveControl(second);
  EXPECT_FALSE(second->Focused());  // the form is not active yet
  a->Show();
  EXPECT_TRUE(second->Focused());
  EXPECT_EQ(a->ActiveControl(), second);
  first->SetFocus();
  // Losing activation stores the focused first in place of second as the control to return to.
  SetActiveWindow(b);
  EXPECT_EQ(a->ActiveControl(), first);  // remembered while inactive
  // The form hears of the deletion through Notification and forgets the pointer.
  delete first;
  EXPECT_EQ(a->ActiveControl(), nullptr);
}

// A control that tells when cancel mode reaches it.
class TCancelWatcher : public TWinControl {
 public:
  int cancels = 0;

 protected:
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_CANCELMODE) ++cancels;
    TWinControl::WndProc(message);
  }
};

TEST_F(FormTest, ActivationMovingAwayCancelsTheMouseCapture) {
  TForm* a = Make("a");
  TForm* b = Make("b");
  // Kept as a raw pointer of its own type so the test can read cancels after a takes ownership.
  auto* popup = std::make_unique<TCancelWatcher>().release();
  a->Own(std::unique_ptr<TWinControl>(popup));
  popup->SetParent(a);
  a->Show();
  SetCaptureControl(popup);
  b->Show();
  EXPECT_EQ(popup->cancels, 1);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  SetActiveWindow(a);
  EXPECT_EQ(popup->cancels, 1);  // nobody holds the capture now
}

TEST_F(FormTest, WithKeyPreviewTheFormSeesTheKeysOfItsControlsFirst) {
  TForm* form = Make("f");
  TWinControl* inner = form->Own(std::make_unique<TWinControl>());
  inner->SetParent(form);
  inner->SetBounds(0, 0, 20, 20);
  inner->SetTabStop(true);
  form->Show();
  inner->SetFocus();
  std::vector<std::string> seen;
  form->OnKeyDown = [&](TControl*, uint16_t& key, TShiftState) {
    seen.push_back("form down " + std::to_string(key));
    if (key == VK_ESCAPE) key = 0;  // taken: the control never sees it
  };
  form->OnKeyPress = [&](TControl*, char& key) {
    seen.push_back(std::string("form char ") + key);
    if (key == 'x') key = 0;
  };
  inner->OnKeyDown = [&](TControl*, uint16_t& key, TShiftState) { seen.push_back("inner down " + std::to_string(key)); };
  inner->OnKeyPress = [&](TControl*, char& key) { seen.push_back(std::string("inner char ") + key); };

  KeyDown(*form, VK_ESCAPE);
  TypeChar(*form, 'x');
  EXPECT_EQ(seen, (std::vector<std::string>{"inner down 27", "inner char x"})) << "no preview without KeyPreview";
  seen.clear();
  form->SetKeyPreview(true);
  KeyDown(*form, VK_ESCAPE);
  KeyDown(*form, VK_DOWN);
  TypeChar(*form, 'x');
  TypeChar(*form, 'y');
  // Escape (27) and x are cleared by the form's handlers and stop there; Down (40) and y go on to
  // the inner control.
  EXPECT_EQ(seen, (std::vector<std::string>{"form down 27", "form down 40", "inner down 40", "form char x",
                                            "form char y", "inner char y"}));
}

TEST_F(FormTest, AnOwnedWindowStaysAboveItsOwnerAndGoesWithIt) {
  TForm* owner = Make("owner");
  TForm* owned = Make("owned");
  TForm* other = Make("other");
  for (TForm* f : {owner, owned, other}) f->Show();
  SetWindowOwner(*owned, owner);
  EXPECT_EQ(WindowOwner(*owned), owner);
  // The forms were shown in the order owner, owned, other; raising the owner takes owned along,
  // which leaves other at the bottom.
  BringWindowToTop(*owner);
  EXPECT_EQ(TopLevelWindows(), (std::vector<TWinControl*>{other, owner, owned}));
  EXPECT_THROW(SetWindowOwner(*owner, owned), Exception) << "no cycles";
  EXPECT_THROW(SetWindowOwner(*owner, owner), Exception);
  owner->DestroyHandle();
  EXPECT_FALSE(owned->Visible());
  EXPECT_FALSE(owned->HandleAllocated());
  EXPECT_EQ(TopLevelWindows(), (std::vector<TWinControl*>{other}));
  // Destroying the owner's handle destroyed owned's as well; Show makes a new one, and the
  // ownership does not carry over.
  owned->Show();
  EXPECT_EQ(WindowOwner(*owned), nullptr) << "a new window, owned by none";
}

}  // namespace
}  // namespace kuv
