#include "platform/controls/scroll_box.h"

#include <gtest/gtest.h>

#include "platform/controls/custom_control.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {
namespace {

class TCountingPane : public TCustomControl {
 public:
  int Paints = 0;

 protected:
  void Paint() override { ++Paints; }
};

TEST(ScrollBox, RequestsMoveTheViewWithinTheRange) {
  TScrollBox box;
  box.SetBounds(0, 0, 100, 80);
  TControl content;
  content.SetBounds(0, 0, 250, 300);
  content.SetParent(&box);
  struct {
    uint32_t msg;
    uint16_t code;
    int16_t thumb;
    TPoint contentAt;
  } steps[] = {
      {WM_VSCROLL, SB_LINEDOWN, 0, {0, -8}},    {WM_VSCROLL, SB_PAGEDOWN, 0, {0, -88}},
      {WM_VSCROLL, SB_BOTTOM, 0, {0, -220}},    {WM_VSCROLL, SB_LINEDOWN, 0, {0, -220}},
      {WM_VSCROLL, SB_THUMBTRACK, 5, {0, -220}},  // not tracking: the content waits for the drop
      {WM_HSCROLL, SB_THUMBPOSITION, 500, {-150, -220}}, {WM_HSCROLL, SB_PAGEUP, 0, {-50, -220}},
      {WM_VSCROLL, SB_TOP, 0, {-50, 0}},        {WM_HSCROLL, SB_LINEUP, 0, {-42, 0}},
  };
  for (const auto& s : steps) {
    box.Perform(s.msg, s.code | (uintptr_t(uint16_t(s.thumb)) << 16));
    EXPECT_EQ((TPoint{content.Left(), content.Top()}), s.contentAt) << s.msg << " " << s.code;
  }
  box.VertScrollBar().Tracking = true;
  box.Perform(WM_VSCROLL, SB_THUMBTRACK | (uintptr_t(30) << 16));
  EXPECT_EQ(content.Top(), -30);
}

TEST(ScrollBox, ScrollInViewMovesAsLittleAsNeeded) {
  TScrollBox box;
  box.SetBounds(0, 0, 100, 100);
  TWinControl inner;
  inner.SetBounds(0, 0, 300, 400);
  inner.SetParent(&box);
  TControl deep;
  deep.SetBounds(120, 150, 30, 20);
  deep.SetParent(&inner);
  box.ScrollInView(&deep);
  EXPECT_EQ(box.HorzScrollBar().Position, 50);
  EXPECT_EQ(box.VertScrollBar().Position, 70);
  box.ScrollInView(&deep);  // already in view
  EXPECT_EQ(box.VertScrollBar().Position, 70);
  deep.SetBounds(10, 10, 30, 20);
  box.AutoScroll = false;
  box.AutoScrollInView(&deep);
  EXPECT_EQ(box.VertScrollBar().Position, 70);
  box.AutoScroll = true;
  box.AutoScrollInView(&deep);
  EXPECT_EQ((TPoint{box.HorzScrollBar().Position, box.VertScrollBar().Position}), (TPoint{10, 10}));
}

// A window that takes the focus, by a click, Tab or a refusal sending it
// back, is scrolled into view by every scrolling window around it.
TEST(ScrollBox, TheFocusedWindowIsScrolledIntoView) {
  TWinControl top;
  top.SetBounds(0, 0, 200, 200);
  TScrollBox outer, box;
  outer.SetBounds(0, 0, 120, 120);
  outer.SetParent(&top);
  box.SetBounds(0, 60, 100, 100);  // its lower part lies beyond the outer box
  box.SetParent(&outer);
  TWinControl inner, deep, shallow;
  inner.SetBounds(0, 0, 100, 400);
  inner.SetParent(&box);
  deep.SetBounds(10, 250, 50, 20);
  deep.SetParent(&inner);
  shallow.SetBounds(10, 10, 50, 20);
  shallow.SetParent(&inner);
  deep.SetFocus();
  EXPECT_EQ(box.VertScrollBar().Position, 170);    // deep's bottom at the box's
  EXPECT_EQ(outer.VertScrollBar().Position, 40);  // and the box's at the outer box's
  shallow.SetFocus();
  EXPECT_EQ(box.VertScrollBar().Position, 10);
  box.SetPosition(TScrollBarKind::sbVertical, 200);  // the user scrolls away
  shallow.SetFocus();                                // a refusal focuses it again
  EXPECT_EQ(box.VertScrollBar().Position, 10);
  box.AutoScroll = false;
  deep.SetFocus();
  EXPECT_EQ(box.VertScrollBar().Position, 10);
}

TEST(ScrollBox, LockedWindowsStayInvalidUntilUnlocked) {
  TWinControl top;
  top.SetBounds(0, 0, 50, 50);
  TCairoDC surface(50, 50);
  top.SetSurface(&surface);
  TCountingPane pane, other;
  pane.SetParent(&top);
  pane.SetBounds(0, 0, 20, 20);
  top.HandleNeeded();
  top.Update();
  EXPECT_EQ(pane.Paints, 1);
  EXPECT_TRUE(LockWindowUpdate(&top));
  EXPECT_FALSE(LockWindowUpdate(&other));  // one locked window at a time
  EXPECT_TRUE(IsWindowUpdateLocked(&pane));
  pane.Invalidate();
  top.Update();
  EXPECT_EQ(pane.Paints, 1);
  EXPECT_TRUE(pane.NeedsPaint());
  EXPECT_TRUE(LockWindowUpdate(nullptr));
  top.Update();
  EXPECT_EQ(pane.Paints, 2);
  {
    TWinControl gone;
    LockWindowUpdate(&gone);
  }
  EXPECT_TRUE(LockWindowUpdate(&other));  // a destroyed window leaves no lock behind
  LockWindowUpdate(nullptr);
}

}  // namespace
}  // namespace kuv
