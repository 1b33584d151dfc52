// The focus frame around a frame.
#include "client/framecontrols/focus_frame.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(FocusFrameTest, FollowsItsFrameTwoPixelsLargerAndBehindIt) {
  TWinControl top;
  TWinControl* frame = top.Own(std::make_unique<TWinControl>());
  TGraphicControl* label = top.Own(std::make_unique<TGraphicControl>());
  label->SetParent(&top);
  frame->SetParent(&top);
  frame->SetBounds(20, 30, 100, 50);
  TFocusFrame focus;
  focus.SetVisible(false);
  focus.SetFrame(frame);
  EXPECT_EQ(focus.Parent(), &top);
  EXPECT_EQ(focus.BoundsRect(), (TRect{18, 28, 122, 82}));
  EXPECT_EQ(top.Controls(0), &focus);
  EXPECT_TRUE(focus.Visible());
  focus.SetFrame(nullptr);
  EXPECT_EQ(focus.Parent(), nullptr);
  EXPECT_FALSE(focus.Visible());
  // A frame that goes takes the focus frame off with it.
  focus.SetFrame(frame);
  delete frame;
  EXPECT_EQ(focus.Frame(), nullptr);
  EXPECT_EQ(focus.Parent(), nullptr);
}

}  // namespace
}  // namespace kuv
