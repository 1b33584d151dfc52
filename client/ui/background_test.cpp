/*
 * Checks buffered painting and background copying pixel by pixel, using a pattern whose colour
 * tells the position it was painted for. TCellControl paints the pattern as its own content, while
 * TCellBackground renders it as the picture that children copy. Both count their calls, so the
 * tests can tell a repaint from a reuse of the cache. The buffer tests rely on controls being
 * destroyed to bring the use count of the thread back to 0.
 */
#include "client/ui/background.h"

#include <gtest/gtest.h>

#include <thread>

#include "client/ui/parent_background.h"
#include "platform/graphics/screen.h"

namespace kuv {
namespace {

// Every 10 x 10 cell of the client area gets its own colour.
TColor CellColor(int x, int y) { return RGB(uint8_t(x / 10 * 20), uint8_t(y / 10 * 20), 99); }

void PaintCells(TDeviceContext& dc, int width, int height) {
  for (int y = 0; y < height; y += 10)
    for (int x = 0; x < width; x += 10) {
      // The colour parts wrap at 256 but stay distinct at these sizes: x 130 gives 13 * 20 = 260,
      // stored as 4, which is no multiple of 20 below 256.
      dc.State().Brush = {CellColor(x, y), false};
      dc.FillRect({x, y, x + 10, y + 10});
    }
}

class TCellControl : public TBufferedWinControl {
 public:
  int Paints = 0;
  void Paint() override {
    ++Paints;
    PaintCells(*Canvas().Handle(), Width(), Height());
  }
};

class TCellBackground : public TBackground {
 public:
  int Renders = 0;
  void PaintBackground() override {
    ++Renders;
    // Uses the render size, not the control's own, so the pattern fills the cache when a fixed
    // size is set.
    PaintCells(*RenderCanvas().Handle(), RenderSize().X, RenderSize().Y);
  }
};

class BackgroundTest : public ::testing::Test {
 protected:
  // Set before a control paints, since the shared bitmap takes the screen size when it is made;
  // 300 still holds the largest control here, 200 x 160.
  void SetUp() override { Screen().Width = Screen().Height = 300; }  // a small shared buffer
  // The screen information outlives the test, so the defaults are put back for the tests that
  // follow.
  void TearDown() override { Screen() = TScreenInfo(); }
};

TEST_F(BackgroundTest, PartialRepaintGivesThePixelsOfAFullOne) {
  TCellControl control;
  control.SetBounds(0, 0, 200, 160);
  TCairoDC full(200, 160), partial(200, 160);
  control.SetSurface(&full);
  control.HandleNeeded();  // a new window is invalid all over
  control.Update();
  // A fresh surface receives only the second update, so pixels the partial repaint does not touch
  // stay white.
  control.SetSurface(&partial);
  TRect update{100, 100, 150, 130};
  control.InvalidateRect(&update);
  control.Update();
  EXPECT_EQ(control.Paints, 2);
  EXPECT_FALSE(control.NeedsPaint());
  // Right and bottom are exclusive, so (149, 129) is the last pixel of the update rectangle and
  // (150, 129) is already outside.
  for (auto [x, y] : {std::pair{100, 100}, {125, 115}, {149, 129}}) EXPECT_EQ(partial.GetPixel(x, y), full.GetPixel(x, y));
  EXPECT_EQ(partial.GetPixel(100, 100), CellColor(100, 100));
  EXPECT_EQ(partial.GetPixel(99, 100), clWhite);   // outside the update rectangle
  EXPECT_EQ(partial.GetPixel(150, 129), clWhite);
}

// A new window is invalid all over: its first update paints it.
void PaintOnce(TCellControl& control, TCairoDC& surface) {
  control.SetBounds(0, 0, 20, 20);
  control.SetSurface(&surface);
  control.HandleNeeded();
  control.Update();
}

TEST_F(BackgroundTest, TheFirstPaintTakesTheSharedBufferAndTheLastControlFreesIt) {
  TCairoDC surface(20, 20);
  EXPECT_EQ(BackBufferUseCount(), 0);
  auto first = std::make_unique<TCellControl>();
  auto second = std::make_unique<TCellControl>();
  EXPECT_EQ(BackBufferUseCount(), 0) << "controls that never paint need no buffer";
  PaintOnce(*first, surface);
  PaintOnce(*second, surface);
  EXPECT_EQ(first->Paints, 1);
  EXPECT_EQ(BackBufferUseCount(), 2);
  // The control still holds its reference from the first paint, so painting again adds no use.
  first->Repaint();
  EXPECT_EQ(BackBufferUseCount(), 2) << "taken once per control";
  first.reset();
  EXPECT_EQ(BackBufferUseCount(), 1);
  second.reset();
  EXPECT_EQ(BackBufferUseCount(), 0);
  TCellControl third;
  PaintOnce(third, surface);
  EXPECT_EQ(BackBufferUseCount(), 1);
  TCairoDC* none = nullptr;
  ReleaseBackBuffer(none);  // a cleared reference releases nothing
  EXPECT_EQ(BackBufferUseCount(), 1);
}

TEST_F(BackgroundTest, EachThreadHasItsOwnBuffer) {
  TCairoDC surface(20, 20), surfaceThere(20, 20);
  TCellControl here;
  PaintOnce(here, surface);
  // No real count is negative, so a result of 1 also shows that the thread's code ran.
  int usesThere = -1;
  std::thread([&usesThere, &surfaceThere] {
    // Destroyed at the end of the thread's function, which releases the buffer on the thread that
    // acquired it.
    TCellControl there;
    PaintOnce(there, surfaceThere);
    usesThere = BackBufferUseCount();
  }).join();
  EXPECT_EQ(usesThere, 1);
  EXPECT_EQ(BackBufferUseCount(), 1);
}

TEST_F(BackgroundTest, ChildAwayFromTheOwnerShowsTheOwnersPicture) {
  // The child must see the same pixels whether the owner renders on each request or copies from
  // its cache.
  for (bool cached : {false, true}) {
    TCellBackground owner;
    owner.SetBounds(5, 5, 60, 40);
    if (cached) owner.SetRenderSize(60, 40);
    EXPECT_EQ(owner.UsesCache(), cached);
    TCellControl child;
    child.SetParent(&owner);
    child.SetBounds(20, 10, 15, 12);
    TCairoDC dc(15, 12);
    ASSERT_TRUE(PaintParentBackground(&child, &dc));
    // The child sits at (20, 10) in the owner, so its pixel (9, 9) shows the owner's (29, 19),
    // coloured RGB(40, 20, 99), and (10, 0) begins the next cell.
    for (auto [x, y] : {std::pair{0, 0}, {9, 9}, {10, 0}, {14, 11}})
      EXPECT_EQ(dc.GetPixel(x, y), CellColor(20 + x, 10 + y)) << cached << " " << x << "," << y;
    // Only the cached owner has to be clean: without a cache UpdateCache returns early and the
    // mark stays.
    EXPECT_FALSE(owner.Dirty() && cached);
    ASSERT_TRUE(PaintParentBackground(&child, &dc));
    EXPECT_EQ(owner.Renders, cached ? 1 : 2);  // the cache renders once
  }
  TCellControl alone;
  TCairoDC dc(5, 5);
  EXPECT_FALSE(PaintParentBackground(&alone, &dc));
}

TEST_F(BackgroundTest, TranslucentBackgroundForwardsItsMove) {
  TCellBackground outer, inner;
  TCellControl child;
  inner.SetParent(&outer);
  child.SetParent(&inner);
  // The fixed size gives the inner background a cache, without which a forced update would render
  // nothing.
  inner.SetRenderSize(20, 20);
  outer.HandleNeeded();
  EXPECT_TRUE(IsBackgroundTranslucent(&child));
  int childMoves = 0;
  TWndMethod childProc = child.WindowProc;
  child.WindowProc = [&](TMessage& message) {
    // Counts the message and passes it on, so the child still handles its move normally.
    childMoves += message.Msg == WM_MOVE;
    childProc(message);
  };
  inner.SetBounds(3, 4, 20, 20);
  // The size changes in the same call, but rendering again on size is off by default, so the move
  // is what forces the render.
  EXPECT_EQ(inner.Renders, 1);  // it has an owner below it: its cache follows
  EXPECT_EQ(childMoves, 1);     // the move reached the child window
  // The hook refers to locals that are destroyed before the child, so it must be gone before the
  // child's own destruction.
  child.WindowProc = childProc;
  TCellControl loose;
  EXPECT_FALSE(IsBackgroundTranslucent(&loose));
}

}  // namespace
}  // namespace kuv
