/*
 * Drives a scroll box with scroll messages on a pretend 300 x 300 screen and reads back child
 * positions, a log of scroll events and painted pixels. Panels stand in for content, and a
 * background owner with a cell pattern shows which spot of its picture reached which pixel. Where
 * repainting is checked, the window gets a memory surface, then its handle, then one update, so
 * that what is seen afterwards comes from the scroll itself.
 */
#include "client/ui/dm_scroll_box.h"

#include <gtest/gtest.h>

#include "client/ui/back_buffer.h"
#include "client/ui/dm_panel.h"
#include "client/ui/dm_splitter.h"
#include "platform/graphics/screen.h"

namespace kuv {
namespace {

// Builds the WParam of a scroll message: the code in the low word, the thumb position in the high
// word. A thumb of 40 adds 40 << 16, or 0x280000, to the code. The cast through uint16_t keeps a
// negative thumb from spreading its sign into the bits above.
uintptr_t ScrollRequest(uint16_t code, int16_t thumb = 0) { return code | (uintptr_t(uint16_t(thumb)) << 16); }

// Every 10 x 10 cell of the picture gets its own colour.
TColor OwnerCellColor(int x, int y) { return RGB(uint8_t(x / 10 * 20), uint8_t(y / 10 * 20), 99); }

// Pixel (25, 35) lies in cell (2, 3) and so has RGB(40, 60, 99). A picture painted 10 or more
// pixels off its place gives another colour and fails the comparison.
class TCellOwner : public TBackground {
 public:
  void PaintBackground() override {
    TDeviceContext& dc = *RenderCanvas().Handle();
    for (int y = 0; y < RenderSize().Y; y += 10)
      for (int x = 0; x < RenderSize().X; x += 10) {
        dc.State().Brush = {OwnerCellColor(x, y), false};
        dc.FillRect({x, y, x + 10, y + 10});
      }
  }
};

class ScrollBoxTest : public ::testing::Test {
 protected:
  // The shared buffer is as large as the screen, so a small screen keeps it small. TearDown puts
  // the defaults back for later tests.
  void SetUp() override { Screen().Width = Screen().Height = 300; }
  void TearDown() override { Screen() = TScreenInfo(); }
};

// A report document laid out and written to a file is never painted: the
// screen-sized buffer is taken at the first paint, and given back with the box.
TEST_F(ScrollBoxTest, TakesTheSharedBufferAtItsFirstPaint) {
  {
    // The inner scope destroys the box before the last count is read, so the final 0 covers its
    // destructor.
    TdmScrollBox box;
    box.SetBounds(0, 0, 100, 100);
    EXPECT_EQ(BackBufferUseCount(), 0) << "a box only laid out needs no buffer";
    TCairoDC surface(100, 100);
    box.SetSurface(&surface);
    box.HandleNeeded();
    box.Update();
    EXPECT_EQ(BackBufferUseCount(), 1);
    box.Repaint();
    EXPECT_EQ(BackBufferUseCount(), 1) << "taken once";
  }
  EXPECT_EQ(BackBufferUseCount(), 0);
}

TEST_F(ScrollBoxTest, ThumbDragScrollsEveryStepWithUpdatesLocked) {
  // A plain box gets the same thumb messages, which shows what the derived box adds.
  TScrollBox plain;
  TdmScrollBox box;
  for (TScrollBox* b : {&plain, static_cast<TScrollBox*>(&box)}) b->SetBounds(0, 0, 100, 100);
  TdmPanel content, plainContent;
  // 400 high in a view of 100 leaves 300 to scroll, the largest position used below.
  content.SetBounds(0, 0, 100, 400);
  content.SetParent(&box);
  plainContent.SetBounds(0, 0, 100, 400);
  plainContent.SetParent(&plain);
  TCairoDC surface(100, 100);
  box.SetSurface(&surface);
  box.HandleNeeded();
  box.Update();
  std::vector<std::string> steps;
  box.OnScroll = [&](TControl*) {
    steps.push_back(std::to_string(box.VertScrollBar().Position) + (IsWindowUpdateLocked(&box) ? " locked" : ""));
  };
  for (int16_t thumb : {40, 120, 300}) {
    box.Perform(WM_VSCROLL, ScrollRequest(SB_THUMBTRACK, thumb));
    plain.Perform(WM_VSCROLL, ScrollRequest(SB_THUMBTRACK, thumb));
    EXPECT_FALSE(box.NeedsPaint());  // repainted at once, after the lock
  }
  // The end of scrolling moves nothing but still raises OnScroll, hence the second "300 locked".
  box.Perform(WM_VSCROLL, ScrollRequest(SB_ENDSCROLL));
  EXPECT_EQ(steps, (std::vector<std::string>{"40 locked", "120 locked", "300 locked", "300 locked"}));
  EXPECT_EQ(content.Top(), -300);
  EXPECT_FALSE(IsWindowUpdateLocked(&box));
  EXPECT_EQ(plainContent.Top(), 0);  // the plain box ignores the dragged thumb
  plain.Perform(WM_VSCROLL, ScrollRequest(SB_THUMBPOSITION, 500));
  EXPECT_EQ(plainContent.Top(), -300);  // kept within the range
  // One line and one page up take 108 off together: 300 - 108 = 192.
  plain.Perform(WM_VSCROLL, ScrollRequest(SB_LINEUP));
  plain.Perform(WM_VSCROLL, ScrollRequest(SB_PAGEUP));
  EXPECT_EQ(plainContent.Top(), -192);
}

TEST_F(ScrollBoxTest, ScrolledChildrenOverATranslucentOwnerShowItsPicture) {
  TCellOwner owner;
  owner.SetBounds(0, 0, 160, 160);
  TdmScrollBox box;
  box.SetParent(&owner);
  // A point in the box lies 20 further right and 30 further down in the owner's picture.
  box.SetBounds(20, 30, 100, 100);
  TdmPanel glass;
  glass.SetStyle(TdmPanelStyle::psTransparent);
  glass.SetParent(&box);
  glass.SetBounds(0, 0, 100, 300);
  TdmPanel tile;
  tile.SetStyle(TdmPanelStyle::psContent);
  tile.SetParent(&box);
  // Scrolled by 35, the tile goes from 50 to 15 and covers x 20 to 49 and y 45 to 64 of the
  // picture, so (25, 50) hits it and (25, 44) is the row just above.
  tile.SetBounds(0, 50, 30, 20);
  box.Perform(WM_VSCROLL, ScrollRequest(SB_THUMBTRACK, 35));
  EXPECT_EQ(tile.Top(), 15);
  TWinControl strip;  // a red window with a splitter on it
  strip.SetColor(RGB(255, 0, 0));
  strip.SetParent(&box);
  // In the picture the strip covers x 60 to 89, and the splitter on it x 70 to 74.
  strip.SetBounds(40, 0, 30, 60);
  TdmSplitter splitter;
  splitter.SetAlign(TAlign::alNone);
  splitter.SetParent(&strip);
  splitter.SetBounds(10, 0, 5, 60);
  TCairoDC picture(160, 160);
  owner.PaintTo(picture, 0, 0);
  // The points lie on bare glass, on the splitter and, with (119, 129), on the last pixel of the
  // box.
  for (auto [x, y] : {std::pair{25, 35}, {70, 55}, {119, 129}, {21, 80}})
    EXPECT_EQ(picture.GetPixel(x, y), OwnerCellColor(x, y)) << x << "," << y;
  EXPECT_EQ(picture.GetPixel(25, 50), clWhite);  // the opaque tile, now 15 below the box's top
  EXPECT_EQ(picture.GetPixel(25, 44), OwnerCellColor(25, 44));
  EXPECT_EQ(picture.GetPixel(65, 50), RGB(255, 0, 0));
  EXPECT_EQ(picture.GetPixel(72, 50), OwnerCellColor(72, 50));  // the splitter shows the owner, not the strip
}

TEST_F(ScrollBoxTest, BringingIntoViewUnderATranslucentOwnerRepaintsOnce) {
  TCellOwner owner;
  owner.SetBounds(0, 0, 160, 160);
  TCairoDC surface(160, 160);
  owner.SetSurface(&surface);
  TdmScrollBox box;
  box.SetParent(&owner);
  box.SetBounds(0, 0, 100, 100);
  TdmPanel far;
  far.SetParent(&box);
  far.SetBounds(0, 250, 50, 30);
  owner.HandleNeeded();
  owner.Update();
  box.AutoScrollInView(&far);
  // The panel ends at 250 + 30 = 280, and 280 - 100 = 180 is the least scroll that shows all of
  // it. Its top is then at 250 - 180 = 70.
  EXPECT_EQ(box.VertScrollBar().Position, 180);
  EXPECT_EQ(far.Top(), 70);
  EXPECT_FALSE(IsWindowUpdateLocked(&box));
  EXPECT_FALSE(box.NeedsPaint());
  EXPECT_EQ(surface.GetPixel(10, 80), clWhite);  // the panel, painted at its new place
}

TEST_F(ScrollBoxTest, CompositedAncestorIsFoundAtCreationAndOnParentChange) {
  TWinControl composited, plain;
  composited.SetExStyle(WS_EX_COMPOSITED);
  TdmScrollBox box;
  EXPECT_FALSE(box.InCompositedWindow());
  box.SetParent(&composited);
  EXPECT_TRUE(box.InCompositedWindow());
  box.SetParent(&plain);
  EXPECT_FALSE(box.InCompositedWindow());
  // No parent change follows this style change, so the answer has to come from making the window.
  plain.SetExStyle(WS_EX_COMPOSITED);
  box.HandleNeeded();
  EXPECT_TRUE(box.InCompositedWindow());
}

}  // namespace
}  // namespace kuv
