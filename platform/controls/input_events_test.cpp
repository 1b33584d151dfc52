#include "platform/controls/input_events.h"

#include <gtest/gtest.h>

#include "platform/controls/messages.h"

namespace kuv {
namespace {

class TNoting : public TWinControl {
 public:
  explicit TNoting(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {
    SetTabStop(true);
  }

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    Note("down", button, shift, x, y);
  }
  void MouseMove(TShiftState, int32_t x, int32_t y) override {
    log_.push_back(name_ + " move " + std::to_string(x) + "," + std::to_string(y));
  }
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    Note("up", button, shift, x, y);
  }
  void Click() override { log_.push_back(name_ + " click"); }
  void DblClick() override { log_.push_back(name_ + " dblclick"); }
  void KeyDown(uint16_t& key, TShiftState shift) override {
    log_.push_back(name_ + " key " + std::to_string(key) + (shift & ssShift ? "+shift" : ""));
  }
  void KeyPress(char& key) override { log_.push_back(name_ + " char " + std::string(1, key)); }
  void DoEnter() override { log_.push_back(name_ + " enter"); }
  void DoExit() override { log_.push_back(name_ + " exit"); }

 private:
  void Note(const char* what, TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    log_.push_back(name_ + " " + what + (button == TMouseButton::mbLeft ? " left " : " other ") + std::to_string(x) +
                   "," + std::to_string(y) + (shift & ssDouble ? " double" : ""));
  }
  std::vector<std::string>& log_;
  std::string name_;
};

// A form 100 x 50 with edits a at (10, 10) and b at (60, 10), 30 x 20 each,
// and c inside b at (5, 5), 10 x 10.
class InputEventsTest : public ::testing::Test {
 protected:
  InputEventsTest() {
    form.SetBounds(0, 0, 100, 50);
    a.SetBounds(10, 10, 30, 20);
    b.SetBounds(60, 10, 30, 20);
    c.SetBounds(5, 5, 10, 10);
    a.SetParent(&form);
    b.SetParent(&form);
    c.SetParent(&b);
    form.SetTabStop(false);
  }
  std::vector<std::string> log;
  TNoting form{log, "form"}, a{log, "a"}, b{log, "b"}, c{log, "c"};
};

TEST_F(InputEventsTest, HitTestFindsTheDeepestVisibleControl) {
  EXPECT_EQ(ControlAtPos(form, {66, 16}), &c);
  EXPECT_EQ(ControlAtPos(form, {61, 11}), &b);
  EXPECT_EQ(ControlAtPos(form, {5, 5}), &form);
  EXPECT_EQ(ControlAtPos(form, {100, 5}), nullptr);
  c.SetVisible(false);
  EXPECT_EQ(ControlAtPos(form, {66, 16}), &b);
}

TEST_F(InputEventsTest, CaptureKeepsTheMouseUntilRelease) {
  a.SetCursor(crHandPoint);
  MouseDown(form, TMouseButton::mbLeft, {12, 13});
  EXPECT_EQ(GetCaptureControl(), &a);
  EXPECT_EQ(CurrentCursor(), crHandPoint);
  MouseMove(form, {70, 15});  // over b, but a holds the capture
  MouseUp(form, TMouseButton::mbLeft, {70, 15});
  EXPECT_EQ(GetCaptureControl(), nullptr);
  MouseClick(form, {15, 15});
  EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a down left 2,3", "a move 60,5", "a up left 60,5",
                                           "a down left 5,5", "a up left 5,5", "a click"}));
  log.clear();
  MouseDoubleClick(form, {15, 15});
  EXPECT_EQ(log, (std::vector<std::string>{"a down left 5,5", "a up left 5,5", "a click", "a dblclick",
                                           "a down left 5,5 double", "a up left 5,5", "a click"}));
  log.clear();
  b.SetEnabled(false);
  MouseClick(form, {62, 12});  // a disabled control takes no clicks
  EXPECT_TRUE(log.empty());
}

TEST_F(InputEventsTest, TheControlThePointerLeavesHearsOfIt) {
  std::vector<std::string> left;
  auto noteLeaving = [&left](TControl& control, std::string name) {
    control.WindowProc = [&left, &control, name, old = control.WindowProc](TMessage& message) {
      if (message.Msg == WM_MOUSELEAVE) left.push_back(name);
      old(message);
    };
  };
  noteLeaving(form, "form");
  noteLeaving(a, "a");
  noteLeaving(b, "b");
  noteLeaving(c, "c");
  MouseMove(form, {15, 15});
  MouseMove(form, {16, 15});  // still over a
  MouseMove(form, {66, 16});  // into c, inside b
  MouseMove(form, {61, 11});  // out of c, still in b
  MouseDown(form, TMouseButton::mbLeft, {61, 11});
  MouseMove(form, {15, 15});  // b holds the capture, but the pointer is over a
  MouseUp(form, TMouseButton::mbLeft, {15, 15});
  MouseMove(form, {5, 5});
  MouseMove(form, {150, 5});  // out of the window
  EXPECT_EQ(left, (std::vector<std::string>{"a", "c", "b", "a", "form"}));
  EXPECT_EQ(GetMouseControl(), nullptr);

  // A control freed under the pointer is not told afterwards.
  auto d = std::make_unique<TWinControl>();
  d->SetBounds(0, 40, 10, 10);
  d->SetParent(&form);
  MouseMove(form, {2, 42});
  EXPECT_EQ(GetMouseControl(), d.get());
  d.reset();
  MouseMove(form, {5, 5});
  EXPECT_EQ(GetMouseControl(), &form);
}

TEST_F(InputEventsTest, KeysGoToTheFocusedControlAndTabMovesOn) {
  KeyDown(form, 'X');
  a.SetFocus();
  PressKey(form, 'Q');
  PressKey(form, VK_TAB);
  PressKey(form, VK_TAB);
  PressKey(form, VK_TAB, ssShift);
  EXPECT_EQ(log, (std::vector<std::string>{"form key 88", "a enter", "a key 81", "a char q", "a key 9", "a exit",
                                           "b enter", "b key 9", "b exit", "c enter", "c key 9+shift", "c exit",
                                           "b enter"}));
  EXPECT_EQ(form.FocusedControl(), &b);
  b.SetTabOrder(0);  // b, then its child c, then a; wrapping round to b
  EXPECT_EQ(b.TabOrder(), 0);
  EXPECT_EQ(form.SelectNext(&c, true), &a);
  EXPECT_EQ(form.SelectNext(&a, true), &b);
}

// Notes the focus messages a window gets.
class TFocusNoting : public TWinControl {
 public:
  TFocusNoting(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}

 protected:
  void WndProc(TMessage& message) override {
    switch (message.Msg) {
      case CM_ENTER: log_.push_back(name_ + " cm_enter"); break;
      case CM_EXIT: log_.push_back(name_ + " cm_exit"); break;
      case WM_SETFOCUS: log_.push_back(name_ + " setfocus"); break;
      case WM_KILLFOCUS: log_.push_back(name_ + " killfocus"); break;
      default: break;
    }
    TWinControl::WndProc(message);
  }
  void FocusLeft() override { log_.push_back(name_ + " left"); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// Focus moving from an editor deep in one panel to a control of another:
// the windows it leaves hear it nearest first, those it enters outermost first.
TEST(FocusMessages, ThePanelsTheFocusLeavesAndEntersHearOfIt) {
  std::vector<std::string> log;
  TFocusNoting form{log, "form"}, left{log, "left"}, inner{log, "inner"}, editor{log, "editor"}, right{log, "right"},
      field{log, "field"};
  left.SetParent(&form);
  inner.SetParent(&left);
  editor.SetParent(&inner);
  right.SetParent(&form);
  field.SetParent(&right);
  editor.SetFocus();
  EXPECT_EQ(log, (std::vector<std::string>{"form cm_enter", "left cm_enter", "inner cm_enter", "editor setfocus"}));
  log.clear();
  field.SetFocus();
  EXPECT_EQ(log, (std::vector<std::string>{"editor killfocus", "editor left", "inner cm_exit", "inner left",
                                           "left cm_exit", "left left", "right cm_enter", "field setfocus"}));
  log.clear();
  right.SetFocus();  // out to a window that holds the old focus: nothing is left or entered
  EXPECT_EQ(log, (std::vector<std::string>{"field killfocus", "field left", "right setfocus"}));
  log.clear();
  field.SetFocus();  // and back in: right still holds the focus
  EXPECT_EQ(log, (std::vector<std::string>{"right killfocus", "field setfocus"}));
  log.clear();
  right.SetVisible(false);  // the focus goes nowhere
  EXPECT_EQ(log, (std::vector<std::string>{"field killfocus", "field left", "right cm_exit", "right left",
                                           "form cm_exit", "form left"}));
  log.clear();
  {
    TFocusNoting doomed{log, "doomed"};
    doomed.SetParent(&inner);
    doomed.SetFocus();
    log.clear();
  }  // a window on its way out takes the focus along, and its parents hear nothing
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(form.FocusedControl(), nullptr);
}

}  // namespace
}  // namespace kuv
