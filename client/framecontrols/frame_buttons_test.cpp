// Frame buttons: the shared images counted by their users and freed by the
// last, and the hover image of animated buttons watched every 100 ms.
#include <gtest/gtest.h>

#include "client/framecontrols/animated_buttons.h"
#include "client/framecontrols/frame_buttons.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"

namespace kuv {
namespace {

// Use counts belong to the process, so the numbers hold only while no other live object uses these
// images. Each add button counts once for both of its images.
TEST(FrameImagesTest, TheLastAddButtonReleasesBothOfItsImages) {
  auto first = std::make_unique<TAddButton>();
  auto second = std::make_unique<TAddButton>();
  auto lookup = std::make_unique<TFlatButtonLookup>();
  EXPECT_EQ(FrameImageUseCount(TFrameImage::Add), 2);
  EXPECT_EQ(FrameImageUseCount(TFrameImage::AddBlack), 2);
  EXPECT_EQ(FrameImageUseCount(TFrameImage::Lookup), 1);
  EXPECT_EQ(FrameImageUseCount(TFrameImage::Close), 0);
  EXPECT_EQ(first->Width(), 18);
  EXPECT_EQ(first->Height(), 17);
  first.reset();
  EXPECT_EQ(FrameImageUseCount(TFrameImage::Add), 1);
  second.reset();
  EXPECT_EQ(FrameImageUseCount(TFrameImage::Add), 0);
  EXPECT_EQ(FrameImageUseCount(TFrameImage::AddBlack), 0);
  EXPECT_EQ(FrameImageUseCount(TFrameImage::Lookup), 1);
  EXPECT_STREQ(FrameImageName(TFrameImage::CloseBlack), "FRAME_CLOSE_BLACK");
}

struct AnimatedButtonTest : ::testing::Test {
  TManualClock clock;
  TWinControl top;
  TCloseButton* button = top.Own(std::make_unique<TCloseButton>());

  void SetUp() override {
    // Timers now run on the manual clock, so time passes only through Wait.
    SetWindowClock(&clock);
    top.SetBounds(0, 0, 200, 100);
    button->SetParent(&top);
    button->SetBounds(10, 10, 12, 12);
    top.HandleNeeded();
  }
  // The clock is a member of the fixture, so it is unset before the fixture is destroyed.
  void TearDown() override { SetWindowClock(nullptr); }
  void Wait(uint32_t milliseconds) {
    // The clock moves first, so that a tick that has come due is handled by the same call.
    clock.Advance(milliseconds);
    ProcessMessages();
  }
};

TEST_F(AnimatedButtonTest, TheHoverImageStaysUntilATickFindsThePointerGone) {
  EXPECT_FALSE(button->HoverTimer().Enabled());
  MouseMove(top, {15, 15});
  EXPECT_TRUE(button->Hover());
  EXPECT_TRUE(button->HoverTimer().Enabled());
  Wait(100);  // still over the button
  EXPECT_TRUE(button->Hover());
  // This point is outside the button, which ends at 22, 22, but still inside the 200 by 100
  // window.
  MouseMove(top, {150, 80});
  // 99 ms fall just short of the next tick; the 1 ms after it completes the 100.
  Wait(99);
  EXPECT_TRUE(button->Hover());
  Wait(1);
  EXPECT_FALSE(button->Hover());
  EXPECT_FALSE(button->HoverTimer().Enabled());
}

}  // namespace
}  // namespace kuv
