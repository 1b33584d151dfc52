// The flat check box: its cycles, the animation on the window clock, and
// what fires OnClick.
#include "client/ui/flat_check_box.h"

#include <gtest/gtest.h>

#include "platform/controls/input_events.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

// Puts a check box on a recording surface and a manual clock, so that paint times are exact and no
// test really waits. SetUp logs the box's paints and counts its clicks.
struct FlatCheckBoxTest : ::testing::Test {
  TManualClock clock;
  TRecordingDC surface;
  TWinControl top;
  TFlatCheckBox* box = top.Own(std::make_unique<TFlatCheckBox>());
  int clicks = 0;
  std::vector<std::pair<int, uint64_t>> paints;  // AnimationPos and time of each paint

  void SetUp() override {
    SetWindowClock(&clock);
    top.SetBounds(0, 0, 100, 40);
    top.SetSurface(&surface);
    box->SetParent(&top);
    box->SetBounds(5, 5, 80, 17);
    box->OnClick = [this](TControl*) { ++clicks; };
    // The capture takes the old handler before the assignment replaces it; passing the message on
    // keeps the box painting as usual.
    box->WindowProc = [this, previous = box->WindowProc](TMessage& m) {
      if (m.Msg == WM_PAINT) paints.push_back({box->AnimationPos(), clock.Now()});
      previous(m);
    };
    top.HandleNeeded();
    top.Update();
    // Drops what the first paint logged, leaving only the pictures a test causes.
    paints.clear();
  }
  // The clock is a member of the fixture, so the global pointer to it must go before the fixture
  // does.
  void TearDown() override { SetWindowClock(nullptr); }
};

TEST_F(FlatCheckBoxTest, CyclesThroughGrayedOnlyWhenAllowed) {
  struct Case {
    bool AllowGrayed;
    std::vector<TCheckBoxState> States;
  } cases[] = {
      {false, {TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked, TCheckBoxState::cbChecked}},
      {true,
       {TCheckBoxState::cbGrayed, TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked, TCheckBoxState::cbGrayed}},
  };
  for (const Case& c : cases) {
    // The first case ends checked, so the second needs this reset to start its cycle from
    // unchecked.
    box->SetState(TCheckBoxState::cbUnchecked);
    box->SetAllowGrayed(c.AllowGrayed);
    TCheckBoxState before = box->State();
    for (TCheckBoxState expected : c.States) {
      box->Toggle();
      EXPECT_EQ(box->State(), expected);
      EXPECT_EQ(box->PreviousState(), before);
      before = expected;
    }
  }
  // The last case ends grayed, which does not count as checked.
  EXPECT_FALSE(box->Checked());
  box->SetChecked(true);
  EXPECT_EQ(box->State(), TCheckBoxState::cbChecked);
}

TEST_F(FlatCheckBoxTest, AToggleShowsFivePicturesFifteenMillisecondsApart) {
  box->Toggle();
  EXPECT_EQ(paints, (std::vector<std::pair<int, uint64_t>>{{0, 0}, {25, 15}, {50, 30}, {75, 45}, {100, 60}}));
  // The last picture appears at 60, and the sleep after it brings the clock to 75.
  EXPECT_EQ(clock.Now(), 75u);
  EXPECT_EQ(box->AnimationPos(), 100);
}

TEST_F(FlatCheckBoxTest, AClickTogglesAndFiresOnClickSpaceTogglesWithoutIt) {
  // The point is in the parent's coordinates, inside the box that starts at (5, 5).
  MouseClick(top, {10, 10});
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box->Focused());  // the press focused it
  KeyDown(top, VK_SPACE);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(box->Perform(WM_ERASEBKGND), 1);
}

}  // namespace
}  // namespace kuv
