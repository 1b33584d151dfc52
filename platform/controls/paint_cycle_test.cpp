/*
 * Tests painting, message delivery, timers and deferred layout on in-memory surfaces and a
 * hand-driven clock. The fixture's form, panel and dot fill themselves with plain colours, so a
 * picture of characters shows who painted which pixel. The panel also logs the timer and user
 * messages that reach it, which shows when the pump delivers them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/controls/custom_control.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

// Fills its client area with its colour and counts its paints.
class TSwatch : public TCustomControl {
 public:
  explicit TSwatch(TColor color) { SetColor(color); }
  int Paints = 0;
  std::vector<std::string> Messages;

 protected:
  void Paint() override {
    ++Paints;
    Canvas().Brush.Color = Color();
    Canvas().FillRect(ClientRect());
  }
  // Logs before passing the message on, so the list holds the order of arrival.
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_TIMER) Messages.push_back("timer " + std::to_string(message.WParam));
    if (message.Msg == WM_USER) Messages.push_back("user " + std::to_string(message.LParam));
    TCustomControl::WndProc(message);
  }
};

class TDot : public TGraphicControl {
 protected:
  void Paint() override {
    Canvas().Brush.Color = clBlack;
    Canvas().FillRect({0, 0, 100, 100});  // far beyond its bounds: clipped
  }
};

// A form 20 x 10 (grey) with a panel (red) at (12, 2) of 12 x 6, which
// reaches past the form's right edge, and a graphic dot at (1, 1) of 2 x 2.
class PaintCycleTest : public ::testing::Test {
 protected:
  PaintCycleTest() {
    form.SetBounds(0, 0, 20, 10);
    panel.SetBounds(12, 2, 12, 6);
    panel.SetParent(&form);
    dot.SetBounds(1, 1, 2, 2);
    dot.SetParent(&form);
  }
  // One character per pixel: g grey, r red, # black, . white.
  static std::string Picture(TCairoDC& dc) {
    std::string out;
    for (int y = 0; y < dc.Height(); ++y) {
      for (int x = 0; x < dc.Width(); ++x) {
        TColor c = dc.GetPixel(x, y);
        out += c == clBlack ? '#' : c == RGB(255, 0, 0) ? 'r' : c == RGB(128, 128, 128) ? 'g' : '.';
      }
      out += '\n';
    }
    return out;
  }

  // Declared before the panel and the dot, so it is destroyed after its children.
  TSwatch form{RGB(128, 128, 128)};
  TSwatch panel{RGB(255, 0, 0)};
  TDot dot;
};

TEST_F(PaintCycleTest, ChildrenAreClippedToTheirParents) {
  // Two pixels wider than the form, so that a panel painting past the form's edge would show. The
  // panel spans 12 to 24 but is cut at 20, which leaves eight red columns.
  TCairoDC surface(22, 10);
  form.SetSurface(&surface);
  form.HandleNeeded();
  EXPECT_TRUE(panel.HandleAllocated());
  EXPECT_TRUE(panel.NeedsPaint());
  form.Update();
  EXPECT_EQ(Picture(surface),
            "gggggggggggggggggggg..\n"
            "g##ggggggggggggggggg..\n"
            "g##gggggggggrrrrrrrr..\n"
            "ggggggggggggrrrrrrrr..\n"
            "ggggggggggggrrrrrrrr..\n"
            "ggggggggggggrrrrrrrr..\n"
            "ggggggggggggrrrrrrrr..\n"
            "ggggggggggggrrrrrrrr..\n"
            "gggggggggggggggggggg..\n"
            "gggggggggggggggggggg..\n");
  EXPECT_FALSE(form.NeedsPaint());
  EXPECT_FALSE(panel.NeedsPaint());

  // Invalidating a piece of the form repaints the panel below it too.
  TRect piece{10, 0, 14, 4};
  form.InvalidateRect(&piece);
  // The piece meets the panel in (12, 2) to (14, 4), which is (0, 0) to (2, 2) in the panel's own
  // coordinates.
  EXPECT_EQ(panel.UpdateRect(), (TRect{0, 0, 2, 2}));
  // Wiping the surface to white leaves only what the next round repaints visible.
  surface.State().Brush.Color = clWhite;
  surface.FillRect({0, 0, 22, 10});
  int formPaints = form.Paints;
  ProcessMessages();
  EXPECT_EQ(form.Paints, formPaints + 1);
  // A row is 22 pixels and a line break, 23 characters; the fifth row lies below the piece and
  // stays white.
  EXPECT_EQ(Picture(surface).substr(0, 5 * 23),
            "..........gggg........\n"
            "..........gggg........\n"
            "..........ggrr........\n"
            "..........ggrr........\n"
            "......................\n");
}

TEST_F(PaintCycleTest, PaintToRendersTheTreeAnywhere) {
  TCairoDC target(24, 12);
  form.PaintTo(target, 2, 1);  // no handle needed
  EXPECT_EQ(target.GetPixel(2, 1), RGB(128, 128, 128));
  // The form stands at (2, 1), so the dot at (1, 1) lands on (3, 2) and the panel at (12, 2) on
  // (14, 3). The form's right edge falls at 2 + 20 = 22.
  EXPECT_EQ(target.GetPixel(3, 2), clBlack);
  EXPECT_EQ(target.GetPixel(14, 3), RGB(255, 0, 0));
  EXPECT_EQ(target.GetPixel(22, 3), clWhite);  // the panel is clipped at the form's edge
  EXPECT_EQ(target.GetPixel(1, 1), clWhite);
  EXPECT_FALSE(target.State().Clipped);  // the context's state is given back

  TRecordingDC calls;
  panel.SetVisible(false);
  form.PaintTo(calls, 0, 0);
  // The recorder notes the rectangle as asked for, moved by the dot's position but not clipped:
  // 100 wide from 1 ends at 101.
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{
                               "FillRect 0,0,20,10 brush=" + std::to_string(RGB(128, 128, 128)),  // erase
                               "FillRect 0,0,20,10 brush=" + std::to_string(RGB(128, 128, 128)),  // paint
                               "FillRect 1,1,101,101 brush=0",
                           }));
}

TEST_F(PaintCycleTest, MessageProcedureCanBeReplaced) {
  std::vector<uint32_t> seen;
  TWndMethod original = panel.WindowProc;
  panel.WindowProc = [&](TMessage& message) {
    seen.push_back(message.Msg);
    if (message.Msg == WM_USER + 1) message.Result = 42;
    else original(message);
  };
  EXPECT_EQ(panel.Perform(WM_USER + 1), 42);
  // Both the left edge and the height change, so both messages pass through the replaced
  // procedure, size before move.
  panel.SetBounds(13, 2, 12, 7);
  EXPECT_EQ(seen, (std::vector<uint32_t>{WM_USER + 1, WM_SIZE, WM_MOVE}));
  // The panel outlives this test's locals, which the replacement refers to.
  panel.WindowProc = original;
}

TEST_F(PaintCycleTest, PostedMessagesAndTimersWaitForTheOwnersPump) {
  TManualClock clock;
  SetWindowClock(&clock);
  HWND handle = panel.Handle();
  // Joining the thread here puts message 7 in the queue before 8.
  std::thread([handle] { EXPECT_TRUE(PostMessage(handle, WM_USER, 0, 7)); }).join();
  PostMessage(handle, WM_USER, 0, 8);
  EXPECT_TRUE(panel.Messages.empty());
  ASSERT_TRUE(SetTimer(handle, 3, 100));
  // One millisecond short of the timer's 100, so the round delivers just the posted messages.
  clock.Sleep(99);
  ProcessMessages();
  EXPECT_EQ(panel.Messages, (std::vector<std::string>{"user 7", "user 8"}));
  clock.Advance(1);
  ProcessMessages();
  // The timer fired at 100 and is due at 200; at 350 it fires once and moves to 450.
  clock.Advance(250);  // several periods fire once per round
  ProcessMessages();
  KillTimer(handle, 3);
  clock.Advance(100);
  // With the timer killed and no message waiting, the round has nothing to run.
  EXPECT_FALSE(ProcessMessages());
  EXPECT_EQ(panel.Messages, (std::vector<std::string>{"user 7", "user 8", "timer 3", "timer 3"}));
  // Ending the form's window ends the panel's as well, so the panel's old handle no longer finds a
  // control.
  form.DestroyHandle();
  EXPECT_FALSE(PostMessage(handle, WM_USER, 0, 9));
  EXPECT_EQ(SendMessage(handle, WM_USER, 0, 9), 0);
  EXPECT_EQ(FindControl(handle), nullptr);
  // The clock is a local of this test and must be taken out before it goes.
  SetWindowClock(nullptr);
}

TEST_F(PaintCycleTest, AChildAskedFirstMakesOneWindowWithItsParent) {
  HWND handle = panel.Handle();
  form.DestroyHandle();
  // Handles are numbered in sequence, so a second window made for the panel would have a number
  // close to this one and would still be found here.
  for (HWND near = handle - 3; near <= handle + 3; ++near) EXPECT_NE(FindControl(near), &panel);
}

TEST_F(PaintCycleTest, LoadingDefersLayout) {
  TSwatch top{clWhite};
  top.SetBounds(0, 0, 50, 50);
  top.BeginLoading();
  auto* bar = top.Own(std::make_unique<TSwatch>(clBlack));
  bar->SetParent(&top);
  bar->SetBounds(0, 30, 10, 5);
  bar->SetAlign(TAlign::alTop);
  // The alignment is set but not yet applied while the parent is loading.
  EXPECT_EQ(bar->Top(), 30);
  top.Loaded();
  // Loaded moves the bar to the top and stretches it to the parent's width of 50; its height of 5
  // stays.
  EXPECT_EQ(bar->BoundsRect(), (TRect{0, 0, 50, 5}));
}

}  // namespace
}  // namespace kuv
