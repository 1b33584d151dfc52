/*
 * Drives a drag manager with direct calls in place of mouse messages, and checks what the controls
 * are told, where the floating picture sits and who holds the capture. The fixture shows one form
 * with two logging controls side by side. Both turn the CM_DRAG messages they get into strings,
 * and the tests compare whole lists, so order and number count too. Points passed in are in the
 * source's coordinates, points logged in the receiver's.
 */
#include "client/ui/drag_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/form.h"
#include "platform/controls/top_level_windows.h"

namespace kuv {
namespace {

// Writes down the drag messages it gets; a source hands out one picture.
class TDragLog : public TWinControl {
 public:
  std::vector<std::string> Log;
  bool Accepts = true;

 protected:
  void WndProc(TMessage& message) override {
    if (message.Msg != CM_DRAG) return TWinControl::WndProc(message);
    auto& rec = *reinterpret_cast<TDragRec*>(message.LParam);
    // Indexed by the value of TDragState, so the words must keep the order of its enumerators:
    // enter, leave, move.
    static const char* const states[] = {"enter", "leave", "move"};
    std::string at = " " + std::to_string(rec.Pos.X) + "," + std::to_string(rec.Pos.Y);
    switch (rec.Message) {
      case TDragMessage::dmStartDrag: {
        Log.push_back("start");
        // The record takes ownership of the list. Its 20x10 picture has the size of the item
        // rectangle the tests press on.
        rec.Images = std::make_unique<TCustomImageList>();
        rec.Images->SetSize(20, 10);
        TCairoDC picture(20, 10);
        picture.State().Brush.Color = RGB(0, 0, 255);
        picture.FillRect({0, 0, 20, 10});
        rec.Images->Add(picture, {0, 0, 20, 10});
        break;
      }
      case TDragMessage::dmDragOver:
        Log.push_back(states[int(rec.State)] + at);
        // The answer travels back in the sender's own record, which LParam points to.
        rec.Accept = Accepts;
        break;
      case TDragMessage::dmDragDrop: Log.push_back("drop" + at); break;
    }
  }
};

// A form at (100, 50) with the source at its left and the target at its right.
class DragManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetBounds(100, 50, 200, 100);
    source = Place(0);
    target = Place(100);
    form.Show();
  }
  // The active window is state outside the fixture, so it is cleared before the form member is
  // destroyed.
  void TearDown() override { SetActiveWindow(nullptr); }
  TDragLog* Place(int left) {
    TDragLog* c = form.Own(std::make_unique<TDragLog>());
    c->SetBounds(left, 0, 100, 100);
    c->SetParent(&form);
    return c;
  }

  TForm form;
  TDragLog* source;
  TDragLog* target;
  // Declared last and so destroyed first, while the form and the two controls it owns still exist.
  TDragManager drag;
};

TEST_F(DragManagerTest, AMoveWithinTheThresholdDropsNothing) {
  drag.BeginDrag(source, {10, 10, 30, 20}, 15, 15);
  EXPECT_EQ(GetCaptureControl(), source);
  drag.DragMove(source, 19, 11);  // 4 pixels: the threshold itself
  EXPECT_FALSE(drag.Dragging());
  EXPECT_EQ(drag.FloatingWindow(), nullptr);
  drag.EndDrag(source, 19, 11);
  // The point still lies over the source, which is therefore told as a target; with no drag
  // started there is no "start", drop or leave.
  EXPECT_EQ(source->Log, (std::vector<std::string>{"enter 19,11", "move 19,11"}));
  EXPECT_FALSE(drag.Armed());
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(DragManagerTest, TargetsAreToldEnterMoveAndLeaveAndOnlyAnAcceptingOneGetsTheDrop) {
  struct {
    bool accepts;
    std::vector<std::string> log;
  } cases[] = {
      {true, {"enter 20,5", "move 20,5", "move 20,5", "drop 20,5", "leave 20,5"}},
      {false, {"enter 20,5", "move 20,5", "move 20,5", "leave 20,5"}},
  };
  for (const auto& c : cases) {
    target->Log.clear();
    source->Log.clear();
    target->Accepts = c.accepts;
    drag.BeginDrag(source, {10, 10, 30, 20}, 15, 15);
    // 105 right and 10 up from the press: the item's corner (10, 10) goes to (115, 0) in the
    // source, which is (215, 50) on the screen. In the target, 100 further right, the point is
    // (20, 5).
    drag.DragMove(source, 120, 5);
    ASSERT_TRUE(drag.Dragging());
    EXPECT_EQ(drag.Target(), target);
    TDragFloatingWindow* floating = drag.FloatingWindow();
    ASSERT_NE(floating, nullptr);
    // The item moved with the mouse, on the screen, above the form, never active.
    EXPECT_EQ(floating->BoundsRect(), (TRect{215, 50, 235, 60}));
    EXPECT_EQ(TopLevelWindows().back(), floating);
    EXPECT_EQ(LayeredWindowAlpha(*floating), TDragFloatingWindow::kAlpha);
    EXPECT_EQ(GetActiveWindow(), &form);
    drag.EndDrag(source, 120, 5);
    EXPECT_EQ(target->Log, c.log);
    EXPECT_EQ(source->Log, (std::vector<std::string>{"start"}));
    EXPECT_EQ(drag.FloatingWindow(), nullptr);
    EXPECT_EQ(TopLevelWindows(), (std::vector<TWinControl*>{&form}));
  }
}

TEST_F(DragManagerTest, TheFloatingWindowShowsTheFirstDragPicture) {
  drag.BeginDrag(source, {10, 10, 30, 20}, 15, 15);
  drag.DragMove(source, 60, 60);
  TCairoDC dc(20, 10);
  // The erase message carries the context to paint on in WParam, so the picture can be read back
  // from a bitmap.
  drag.FloatingWindow()->Perform(WM_ERASEBKGND, reinterpret_cast<uintptr_t>(&dc));
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 255));
  drag.CancelDrag();
  EXPECT_FALSE(drag.Armed());
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

}  // namespace
}  // namespace kuv
