// Drop-down forms: dropping from a parent form, the fade of the form with
// its shadow, what closes it (another drop-down, presses, Escape, the
// application's deactivation, the parent going), the owner's caption, modal
// drop-downs, and a picture of one over its form.
#include "client/ui/drop_down_form.h"

#include <gtest/gtest.h>

#include "client/ui/non_activate_form_hook.h"
#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/application.h"
#include "platform/controls/edit.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/window_clock.h"
#include "platform/core/exception.h"
#include "platform/graphics/screen.h"
#include "platform/graphics/screen_compositor.h"
#include "platform/os/main_thread_queue.h"

namespace kuv {
namespace {

// Initialized ahead of the tests registered below it, so the fonts are pinned before one of them
// draws; the picture test asserts the result.
const bool kDropDownFontsPinned = test::PinTestFonts();

// Counts the key downs that reach it.
class TKeyCountingEdit : public TEdit {
 public:
  // Stays 0 when a key is taken before it is dispatched to the edit, which is how the Escape test
  // tells a swallowed key from a handled one.
  int Keys = 0;

 protected:
  void KeyDown(uint16_t& key, TShiftState shift) override {
    ++Keys;
    TEdit::KeyDown(key, shift);
  }
};

// A drop-down with a 120 x 60 body, the size it keeps when Popup gets -1 for width and height. Its
// edit is the active control, so the form has a place for keys to arrive.
class TTestDropDown : public TDropDownForm {
 public:
  TTestDropDown() {
    SetBounds(0, 0, 120, 60);
    SetColor(clWhite);
    edit = Own(std::make_unique<TKeyCountingEdit>());
    edit->SetParent(this);
    edit->SetBounds(10, 10, 100, 20);
    SetActiveControl(edit);
  }
  TKeyCountingEdit* edit;
  // Lets a test act at the moment the fade-in has ended, even while a modal Popup has not yet
  // returned.
  std::function<void()> OnDropDownShown;

 protected:
  void DropDownShown() override {
    if (OnDropDownShown) OnDropDownShown();
  }
};

class DropDownFormTest : public ::testing::Test {
 protected:
  // The small screen and the manual clock are installed before the owner is shown, so placement
  // and fade depend on nothing from the machine running the test.
  void SetUp() override {
    savedScreen = Screen();
    Screen().Width = 320;
    Screen().Height = 240;
    SetWindowClock(&clock);
    owner.SetBounds(20, 20, 260, 180);
    owner.SetColor(RGB(236, 233, 216));
    owner.SetBorderStyle(TFormBorderStyle::bsSingle);
    ownerEdit = owner.Own(std::make_unique<TKeyCountingEdit>());
    ownerEdit->SetParent(&owner);
    ownerEdit->SetBounds(20, 20, 120, 21);
    ownerEdit->SetText("Filtro");
    owner.SetActiveControl(ownerEdit);
    owner.Show();
  }
  void TearDown() override {
    // Closing comes first, while the manual clock is still installed and the owner still exists.
    // The modal test ends with its drop-down open and the application marked as terminated, so
    // both are undone here.
    for (TDropDownForm* form : {static_cast<TDropDownForm*>(&first), static_cast<TDropDownForm*>(&second)})
      if (form->Visible()) form->Close();
    SetActiveWindow(nullptr);
    SetApplicationTerminated(false);
    SetWindowClock(nullptr);
    Screen() = savedScreen;
  }
  // The edit's rectangle on the screen.
  TRect Anchor() {
    TPoint p = ownerEdit->ClientToScreen({0, 0});
    return {p.X, p.Y, p.X + ownerEdit->Width(), p.Y + ownerEdit->Height()};
  }
  // Four steps complete the fade: the shadow's alpha goes 80, 130, 180, 230, 280, and only the
  // last one reaches the opacity of 255.
  void Fade() {
    for (int i = 0; i < 4; ++i) {
      clock.Advance(TDropShadow::kFadeInterval);
      ProcessMessages();
    }
  }
  void Drop(TDropDownForm& form, bool noActivation = false) {
    form.Popup(&owner, Anchor(), -1, -1, false, noActivation);
    Fade();
  }

  TScreenInfo savedScreen;
  TManualClock clock;
  TForm owner;
  TKeyCountingEdit* ownerEdit;
  // Declared after the owner and the clock, so they are destroyed before them.
  TTestDropDown first, second;
};

// The form's alpha follows the shadow's rounded percentage, not its alpha. At shadow alpha 180 the
// percentage is 70.6, reported as 71, and 71 percent of 255 gives 181; 90 percent gives 229.5,
// expected as 230.
TEST_F(DropDownFormTest, FadesInWithItsShadowAndLooksActiveWhileTheOwnerStaysActive) {
  std::vector<int> formAlphas;
  first.Popup(&owner, Anchor(), -1, -1, false, false);
  EXPECT_TRUE(first.Dropping());
  EXPECT_TRUE(first.DroppedDown());
  EXPECT_FALSE(first.Visible());  // the shadow comes first
  EXPECT_TRUE(first.Shadow().Visible());
  for (int i = 0; i < 4; ++i) {
    clock.Advance(TDropShadow::kFadeInterval);
    ProcessMessages();
    formAlphas.push_back(LayeredWindowAlpha(first));
  }
  EXPECT_EQ(formAlphas, (std::vector<int>{130, 181, 230, 255}));  // 51, 71 and 90 percent of 255
  EXPECT_TRUE(first.Visible());
  EXPECT_FALSE(first.Dropping());
  EXPECT_EQ(first.BoundsRect(), first.Shadow().BodyRect());
  EXPECT_EQ(first.BoundsRect().Width(), 120);
  EXPECT_TRUE(first.Active());  // it looks active...
  EXPECT_EQ(GetActiveWindow(), &owner);  // ...while the owner keeps the activation
  EXPECT_TRUE(owner.CaptionActive());
  // The shadow below the form, both above the owner.
  std::vector<TWinControl*> windows = TopLevelWindows();
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[1], &first.Shadow());
  EXPECT_EQ(windows[2], &first);
}

TEST_F(DropDownFormTest, WithoutAParentFormRaisesAndDroppingTwiceDoesNothing) {
  try {
    first.Popup(nullptr, Anchor(), -1, -1, false, false);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "DropDownForm must have a parent form.");
  }
  Drop(first);
  TRect place = first.BoundsRect();
  // The second call names another place and size, so an unchanged rectangle shows it was ignored.
  // The use count of 1 shows that the owner was not hooked again either.
  first.PopupAt(&owner, 5, 5, 50, 50, false, false);
  EXPECT_EQ(first.BoundsRect(), place);
  EXPECT_FALSE(first.Dropping());
  EXPECT_EQ(NonActivateFormHook().UseCount(owner.Handle()), 1);
}

TEST_F(DropDownFormTest, ASecondDropDownOnTheSameParentClosesTheFirst) {
  Drop(first);
  Drop(second);
  EXPECT_FALSE(first.Visible());
  EXPECT_FALSE(first.DroppedDown());
  EXPECT_FALSE(first.Shadow().Visible());
  EXPECT_TRUE(second.Visible());
  EXPECT_TRUE(second.DroppedDown());
  // One use is left, not two: the first drop-down gave up its hook on the owner when the second
  // one replaced it.
  EXPECT_EQ(NonActivateFormHook().UseCount(owner.Handle()), 1);
}

TEST_F(DropDownFormTest, PressesInsideOrOnAPopupAboveTheOwnerKeepItOpenAPressOnTheOwnerClosesIt) {
  TForm menu;
  // Without this style, showing the menu could take the activation from the owner. It is shown
  // after the owner, so it lies above it, which is what lets a press on it keep the drop-down
  // open.
  menu.SetExStyle(WS_EX_NOACTIVATE);
  menu.SetBounds(0, 0, 30, 30);
  menu.Show();
  Drop(first);
  MouseClick(first, {50, 40});
  EXPECT_TRUE(first.DroppedDown());
  EXPECT_EQ(GetActiveWindow(), &owner);  // a press refuses activation
  MouseClick(menu, {5, 5});
  EXPECT_TRUE(first.DroppedDown());
  MouseClick(owner, {200, 150});
  EXPECT_FALSE(first.DroppedDown());
  EXPECT_FALSE(first.Visible());
  menu.Hide();
}

TEST_F(DropDownFormTest, EscapeClosesOnlyWhileTheDropDownIsActiveAndGoesNoFurther) {
  Drop(first);
  // Sent to the owner, the key passes the open drop-down and reaches the owner's edit, which
  // counts it.
  KeyDown(owner, VK_ESCAPE);
  EXPECT_TRUE(first.DroppedDown());
  EXPECT_EQ(ownerEdit->Keys, 1);

  ASSERT_TRUE(SetActiveWindow(&first));
  EXPECT_TRUE(owner.CaptionActive());  // the owner's caption keeps its look
  first.edit->SetFocus();
  // Now the drop-down is the active window. Escape closes it, its focused edit counts no key, and
  // the activation returns to the owner.
  KeyDown(first, VK_ESCAPE);
  EXPECT_FALSE(first.DroppedDown());
  EXPECT_EQ(first.edit->Keys, 0);
  EXPECT_EQ(GetActiveWindow(), &owner);
}

TEST_F(DropDownFormTest, TheApplicationsDeactivationClosesIt) {
  Drop(first);
  DeactivateApplication();
  // Messages are run before the check, so the closing may arrive through the queue.
  ProcessMessages();
  EXPECT_FALSE(first.DroppedDown());
}

TEST_F(DropDownFormTest, ClosingGivesTheOwnerItsWindowProcedureBack) {
  std::vector<uint32_t> ownerMessages;
  TWndMethod original = owner.WindowProc;
  // Replaced before the drop, so that the hook is installed on top of this procedure. A message
  // answered by the hook then never shows up in ownerMessages, while one sent after closing does.
  owner.WindowProc = [&](TMessage& m) {
    ownerMessages.push_back(m.Msg);
    original(m);
  };
  Drop(first);
  ownerMessages.clear();
  EXPECT_EQ(owner.Perform(WM_NCACTIVATE, 0), 1);
  EXPECT_TRUE(owner.CaptionActive());
  EXPECT_TRUE(ownerMessages.empty());  // answered by the hook
  first.Close();
  EXPECT_EQ(NonActivateFormHook().UseCount(owner.Handle()), 0);
  owner.Perform(WM_NCACTIVATE, 0);
  EXPECT_FALSE(owner.CaptionActive());
  EXPECT_EQ(ownerMessages.back(), WM_NCACTIVATE);
  // The lambda refers to locals of this test, and the owner outlives them, so it must not stay
  // installed.
  owner.WindowProc = original;
}

TEST_F(DropDownFormTest, AFormEmbeddedInTheOwnerClosesAtTheOwnersSecondDeactivation) {
  TForm embedded;
  embedded.SetParent(&owner);
  embedded.SetBounds(10, 60, 200, 80);
  embedded.SetVisible(true);
  // The embedded form is a child of the owner, so the deactivation is sent to the owner's window.
  // The first message leaves the drop-down open and the second closes it.
  first.Popup(&embedded, Anchor(), -1, -1, false, false);
  Fade();
  owner.Perform(WM_NCACTIVATE, 0);
  EXPECT_TRUE(first.DroppedDown());
  owner.Perform(WM_NCACTIVATE, 0);
  EXPECT_FALSE(first.DroppedDown());
  // Detached before it goes out of scope, as the fixture's owner lives on.
  embedded.SetParent(nullptr);
}

TEST_F(DropDownFormTest, FreeingTheParentFormClosesTheDropDown) {
  auto parent = std::make_unique<TForm>();
  parent->SetBounds(200, 100, 80, 60);
  parent->Show();
  first.Popup(parent.get(), {210, 110, 230, 130}, -1, -1, false, false);
  Fade();
  // Read while the form exists; the use count is looked up by this handle after the form is gone.
  HWND parentWindow = parent->Handle();
  parent.reset();
  EXPECT_FALSE(first.DroppedDown());
  EXPECT_FALSE(first.Visible());
  EXPECT_EQ(first.ParentForm(), nullptr);
  EXPECT_EQ(NonActivateFormHook().UseCount(parentWindow), 0);
}

TEST_F(DropDownFormTest, AModalDropDownRunsTheMessagesUntilItCloses) {
  // After the fade a press on the owner closes it.
  first.OnDropDownShown = [this] { ThreadMessageQueue()->Queue([this] { MouseClick(owner, {200, 150}); }); };
  // Popup returns only after the queued press has closed the drop-down. The test never advances
  // the clock itself, so the 72 ms (4 steps of 18) expected below pass inside the modal loop.
  first.Popup(&owner, Anchor(), -1, -1, true, false);
  EXPECT_FALSE(first.DroppedDown());
  EXPECT_EQ(clock.Now(), 4 * TDropShadow::kFadeInterval);

  // With nothing left to come it closes as cancelled.
  first.OnDropDownShown = nullptr;
  first.Popup(&owner, Anchor(), -1, -1, true, false);
  EXPECT_FALSE(first.DroppedDown());

  // The application's end ends the loop and leaves the drop-down open.
  SetApplicationTerminated(true);
  // Left open on purpose; TearDown closes it and clears the terminated flag.
  first.Popup(&owner, Anchor(), -1, -1, true, false);
  EXPECT_TRUE(first.DroppedDown());
}

// Needs no fixture, since the sample sets up its own screen, clock and owner form and restores the
// screen afterwards. The font check comes first because text drawn with other fonts could not
// match the reference picture.
TEST(DropDownFormPicture, ADropDownWithItsShadowOverItsForm) {
  ASSERT_TRUE(kDropDownFontsPinned);
  test::ExpectSamplePictures(DropDownSamples());
}

}  // namespace
}  // namespace kuv
