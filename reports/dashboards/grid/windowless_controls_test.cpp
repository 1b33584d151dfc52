// The windowless control family: placing children in windowless containers,
// following the container's visibility, laying two scroll bars out, the
// scroll bar's clamping, thumb and arrow repeat, and the painter adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/message_queue.h"
#include "platform/controls/win_control.h"
#include "platform/controls/window_clock.h"
#include "platform/core/exception.h"
#include "platform/graphics/recording_dc.h"
#include "reports/dashboards/grid/grid_control_adapter.h"
#include "reports/dashboards/grid/scrollable_graphic_control.h"
#include "reports/dashboards/grid/cell_painter_for_tests.h"

namespace kuv {
namespace {

TEST(WindowlessControls, ChildrenStandAtTheirContainersLogicalOffset) {
  TWinControl window;
  TContainerGraphicControl container;
  // The window is set before the child arrives, so the child has a window to be placed on as soon
  // as it joins the container.
  container.SetContainer(&window);
  container.SetBounds(30, 40, 200, 100);
  TParentedGraphicControl child;
  child.SetContainer(&container);
  child.SetBounds(5, 6, 20, 10);
  EXPECT_EQ(child.Parent(), &window);
  // BoundsRect is in window coordinates: the container's 30, 40 plus the child's 5, 6 gives 35,
  // 46, and the 20 by 10 size puts the far corner at 55, 56.
  EXPECT_EQ(child.BoundsRect(), (TRect{35, 46, 55, 56}));
  // Left stays relative to the container, so it reads 5 while the window rectangle starts at 35.
  EXPECT_EQ(child.Left(), 5);
  EXPECT_EQ(child.Host(), &container);
  container.SetLeft(50);  // moving the container carries its children
  EXPECT_EQ(child.BoundsRect(), (TRect{55, 46, 75, 56}));
  ASSERT_EQ(container.Children().size(), 1u);

  TParentedGraphicControl plainParent;
  try {
    child.SetContainer(&plainParent);
    FAIL() << "a windowless control that holds nothing is no container";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid parent class");
  }
  child.SetContainer(nullptr);
  EXPECT_TRUE(container.Children().empty());
}

TEST(WindowlessControls, HidingAContainerTakesItsChildrenOffTheWindow) {
  TWinControl window;
  TContainerGraphicControl container;
  container.SetContainer(&window);
  container.SetBounds(10, 10, 100, 100);
  TParentedGraphicControl child;
  child.SetContainer(&container);
  child.SetBounds(1, 2, 3, 4);
  // Hiding takes away the child's Parent but leaves its own Visible flag set, which is how showing
  // the container again can bring the child back at the same offset.
  container.SetVisible(false);
  EXPECT_EQ(child.Parent(), nullptr);
  EXPECT_TRUE(child.Visible());
  container.SetVisible(true);
  EXPECT_EQ(child.Parent(), &window);
  EXPECT_EQ(child.BoundsRect(), (TRect{11, 12, 14, 16}));
}

TEST(WindowlessControls, AFreedContainerIsForgottenAndAFreedChildLeavesIt) {
  TWinControl window;
  // Declared outside the block so that it outlives the container, while shortLived dies before it;
  // the test thus covers both orders of destruction.
  TParentedGraphicControl child;
  {
    TContainerGraphicControl container;
    container.SetContainer(&window);
    {
      TParentedGraphicControl shortLived;
      shortLived.SetContainer(&container);
      child.SetContainer(&container);
      EXPECT_EQ(container.Children().size(), 2u);
    }
    EXPECT_EQ(container.Children().size(), 1u);
  }
  // The container's destructor has to clear this back pointer, or the surviving child would keep
  // the address of a dead object.
  EXPECT_EQ(child.Container(), nullptr);
}

TEST(WindowlessControls, TwoVisibleBarsShortenEachOtherAndPaintTheCorner) {
  TWinControl window;
  TScrollableGraphicControl pane;
  pane.SetContainer(&window);
  pane.SetBounds(0, 0, 200, 100);
  // Thickness 17: each bar gives up 16 pixels to the other.
  EXPECT_EQ(pane.HorzBar().BoundsRect(), (TRect{0, 83, 184, 100}));
  // The bar is 17 wide, so it starts at 200 - 17 = 183, and it ends at 100 - 16 = 84, one pixel
  // below the top of the horizontal bar.
  EXPECT_EQ(pane.VertBar().BoundsRect(), (TRect{183, 0, 200, 84}));
  // The client area loses the full thickness of 17, not the 16 that the bars give up to each
  // other.
  EXPECT_EQ(pane.ClientWidth(), 183);
  EXPECT_EQ(pane.ClientHeight(), 83);
  TRecordingDC dc;
  // The cast to the base class comes first, so the integer carries the address of the
  // TDeviceContext part and not that of the derived object.
  pane.Perform(WM_PAINT, reinterpret_cast<uintptr_t>(static_cast<TDeviceContext*>(&dc)));
  ASSERT_FALSE(dc.Calls().empty());
  // The corner is the 16 by 16 square that neither bar covers, and its fill must be the last call
  // of the paint.
  EXPECT_EQ(dc.Calls().back(), "FillRect 184,84,200,100 brush=" + std::to_string(clBtnFace));

  pane.VertBar().SetVisible(false);  // the other bar takes the full width again
  EXPECT_EQ(pane.HorzBar().BoundsRect(), (TRect{0, 83, 200, 100}));
  EXPECT_EQ(pane.ClientWidth(), 200);
}

TEST(GraphicScrollBar, PositionIsClampedToMaxMinusOneThenZero) {
  struct Case {
    // With a max of 0 the upper limit would be -1, so the lower limit of 0 has to win.
    int32_t max, value, expected;
  } cases[] = {{10, 15, 9}, {10, -3, 0}, {10, 4, 4}, {0, 5, 0}, {0, -5, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    TGraphicScrollBar bar;
    bar.SetMax(c.max);
    bar.SetPosition(c.value);
    EXPECT_EQ(bar.Position(), c.expected) << c.max << " " << c.value;
  }
  TGraphicScrollBar bar;
  int changes = 0;
  bar.OnChange = [&](TGraphicScrollBar*) { ++changes; };
  bar.SetMax(10);
  bar.SetPosition(9);
  bar.SetMax(5);  // takes the position along
  EXPECT_EQ(bar.Position(), 4);
  bar.SetMax(5);
  bar.SetSmallChange(1);
  // Five setter calls give three notifications, so at least two of them must stay silent.
  EXPECT_EQ(changes, 3);
}

TEST(GraphicScrollBar, ThumbMovesByTheRoundedShareOfTheTrack) {
  TGraphicScrollBar bar;
  bar.SetHorizontal(true);
  bar.SetBounds(0, 0, 200, 17);
  bar.SetMax(11);
  // Position 0 puts the thumb directly behind the first arrow, which takes the first 17 pixels.
  EXPECT_EQ(bar.PartRect(TGraphicScrollBar::spThumb), (TRect{17, 0, 34, 17}));
  bar.SetPosition(5);  // 5 / 10 x (200 - 51) = 74.5 rounds to the even 74
  EXPECT_EQ(bar.PartRect(TGraphicScrollBar::spThumb), (TRect{91, 0, 108, 17}));
  bar.SetPosition(10);
  // A max of 11 makes 10 the last position, so the thumb has travelled all 149 pixels: 17 + 149 =
  // 166, and it ends where the second arrow begins.
  EXPECT_EQ(bar.PartRect(TGraphicScrollBar::spThumb), (TRect{166, 0, 183, 17}));
  EXPECT_EQ(bar.PartRect(TGraphicScrollBar::spSecondArrow), (TRect{183, 0, 200, 17}));
}

// Drives a vertical bar with mouse messages and a clock that moves just when Wait is called, so
// repeat times can be tested to the millisecond.
struct ScrollBarMouse : ::testing::Test {
  TManualClock clock;
  TWinControl window;
  TGraphicScrollBar bar;
  void SetUp() override {
    SetWindowClock(&clock);
    bar.SetContainer(&window);
    bar.SetBounds(0, 0, 17, 200);  // vertical
  }
  // The clock is a member and dies with the fixture, so the global pointer to it must be reset
  // first.
  void TearDown() override { SetWindowClock(nullptr); }
  void Mouse(uint32_t msg, int x, int y) { bar.Perform(msg, MK_LBUTTON, MakeLParam(x, y)); }
  void Wait(uint32_t ms) {
    // Time has to move before the messages are processed, or a step that falls due in this span
    // would not be seen yet.
    clock.Advance(ms);
    ProcessMessages();
  }
};

TEST_F(ScrollBarMouse, DraggingTheThumbMovesInStepsOfSmallChange) {
  // A max of 31 makes 30 the last position, which is the 30 in the drag formula below.
  bar.SetMax(31);
  bar.SetSmallChange(3);
  Mouse(WM_LBUTTONDOWN, 5, 18);  // one pixel into the thumb
  EXPECT_EQ(bar.PressedPart(), TGraphicScrollBar::spThumb);
  // round((68 - 1 - 17) / 149 x 30 / 3) x 3 = round(3.36) x 3
  Mouse(WM_MOUSEMOVE, 5, 68);
  EXPECT_EQ(bar.Position(), 9);
  Mouse(WM_MOUSEMOVE, 5, 90);  // 72 / 149 x 10 = 4.83
  // 4.83 rounds to 5 steps of 3, which is 15.
  EXPECT_EQ(bar.Position(), 15);
  Mouse(WM_LBUTTONUP, 5, 90);
  EXPECT_EQ(bar.PressedPart(), TGraphicScrollBar::spNone);
}

TEST_F(ScrollBarMouse, AHeldArrowStepsAtOnceAfter300MsThenEvery70Ms) {
  bar.SetMax(100);
  // The second arrow covers 183 to 200 on this bar, and pressing it steps from 0 to 1 without any
  // wait.
  Mouse(WM_LBUTTONDOWN, 5, 195);  // the second arrow
  EXPECT_EQ(bar.Position(), 1);
  Wait(299);
  EXPECT_EQ(bar.Position(), 1);
  Wait(1);
  EXPECT_EQ(bar.Position(), 2);
  // After the first repeat the 70 ms interval counts from that step, so 69 ms must change nothing.
  Wait(69);
  EXPECT_EQ(bar.Position(), 2);
  Wait(1);
  EXPECT_EQ(bar.Position(), 3);
  Wait(70);
  EXPECT_EQ(bar.Position(), 4);
  Mouse(WM_LBUTTONUP, 5, 195);
  // This is longer than the first delay and the interval together, so a repeat that survived the
  // release would show.
  Wait(500);
  EXPECT_EQ(bar.Position(), 4);
  // No time passes between press and release, so the immediate step alone takes 4 back to 3.
  Mouse(WM_LBUTTONDOWN, 5, 3);  // the first arrow steps back
  Mouse(WM_LBUTTONUP, 5, 3);
  EXPECT_EQ(bar.Position(), 3);
}

using test::TRecordingCellPainter;

TEST(GridControlAdapter, AnswersItsThreeInterfacesAndStartValues) {
  TScrollableGraphicControl pane;
  IntfPtr<TGridControlAdapter> adapter(new TGridControlAdapter(&pane, nullptr));
  EXPECT_TRUE(Supports<IControlStates>(static_cast<IControl*>(adapter.get())));
  EXPECT_TRUE(Supports<IControl>(static_cast<IControl*>(adapter.get())));
  IntfPtr<IPainterCell> cell = Supports<IPainterCell>(static_cast<IControl*>(adapter.get()));
  ASSERT_TRUE(cell);
  EXPECT_EQ(IPainterCell::IID, (TGUID{0x909B0378, 0xB567, 0x413E, {0xAC, 0x71, 0xEE, 0xB3, 0x67, 0x5B, 0x48, 0x49}}));
  EXPECT_EQ(cell->GetColour(), RGB(255, 0, 255));
  EXPECT_EQ(cell->GetColour2(), 0u);
  EXPECT_EQ(cell->GetNoneColour(), 0x1FFFFFFFu);
  EXPECT_EQ(cell->GetReserved(), 0);
  EXPECT_FALSE(cell->GetNoText());
  TCanvasFont font;
  font.Name = "Segoe UI";
  font.Bold = true;
  adapter->SetFont(&font);
  IntfPtr<IFontData> data;
  cell->GetFont(data);
  ASSERT_TRUE(data);
  IntfPtr<IString> name;
  data->GetName(name);
  EXPECT_EQ(IStringToStr(name.get()), "Segoe UI");
  EXPECT_EQ(data->GetStyle(), 1);
  // 0x41 sets the bits 0x40 and 1, and excluding 1 leaves 0x40, so both calls work on single bits
  // and do not replace the state.
  adapter->IncludeState(0x41);
  adapter->ExcludeState(1);
  EXPECT_EQ(cell->GetState(), 0x40);
}

TEST(GridControlAdapter, PaintsThePainterPartOnTheCanvasAndRestoresItsState) {
  TScrollableGraphicControl pane;
  auto* painter = NewCOMObject<TRecordingCellPainter>();
  // The interface pointer keeps the painter alive, while the raw pointer is there to read the
  // recorded calls.
  IntfPtr<IPainter> held(painter);
  IntfPtr<TGridControlAdapter> adapter(new TGridControlAdapter(&pane, held));
  TRecordingDC dc;
  TCanvas canvas(&dc);
  adapter->Canvas = &canvas;
  adapter->Rect = {1, 2, 30, 20};
  adapter->State = 5;
  // An origin other than zero makes it visible if painting moves it and fails to put it back.
  dc.State().Origin = {7, 7};
  adapter->PaintCellPart();
  adapter->PaintGroupPart();
  adapter->PaintDropButton();
  ASSERT_EQ(painter->Calls.size(), 3u);
  EXPECT_EQ(painter->Calls[0].Part, "cell");
  EXPECT_EQ(painter->Calls[1].Part, "group");
  EXPECT_EQ(painter->Calls[2].Part, "dropbutton");
  EXPECT_EQ(painter->Calls[0].Rect, (TRect{1, 2, 30, 20}));
  EXPECT_EQ(painter->Calls[0].State, 5);
  EXPECT_TRUE(painter->Calls[0].ThroughControl);
  EXPECT_EQ(dc.State().Origin, (TPoint{7, 7}));
}

}  // namespace
}  // namespace kuv
