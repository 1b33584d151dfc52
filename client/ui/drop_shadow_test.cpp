// The shadowed popup: its placement by the anchor on a 1280 x 800 monitor,
// the fade on the window clock, its layered picture and a popup of its own.
#include "client/ui/drop_shadow.h"

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/monitors.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {
namespace {

const bool kDropShadowFontsPinned = test::PinTestFonts();

struct DropShadowPlacement : ::testing::Test {
  void SetUp() override { SetMonitors({{{0, 0, 1280, 800}, {0, 0, 1280, 760}}}); }
  void TearDown() override { SetMonitors({}); }
};

TEST_F(DropShadowPlacement, FollowsTheSideRulesAndKeepsTheArrowOnTheMonitor) {
  // Body 200 x 100, inner margin 5: the window is 230 x 145 below or above,
  // 245 x 130 right or left.
  struct Case {
    const char* Name;
    TRect Anchor;
    TShadowSide Side;
    int Arrow;
    TRect Window;
    TRect Body;
  } cases[] = {
      {"room below", {100, 100, 200, 120}, TShadowSide::below, 150, {38, 110, 268, 255}, {53, 140, 253, 240}},
      {"arrow kept 25 from the left", {0, 100, 10, 120}, TShadowSide::below, 25, {-7, 110, 223, 255},
       {8, 140, 208, 240}},
      {"arrow kept 20 from the right, window inside", {1270, 100, 1280, 120}, TShadowSide::below, 1260,
       {1050, 110, 1280, 255}, {1065, 140, 1265, 240}},
      {"near the bottom: right", {100, 700, 200, 720}, TShadowSide::right, 710, {190, 648, 435, 778},
       {220, 663, 420, 763}},
      {"near the bottom right, room on the left", {1100, 700, 1200, 720}, TShadowSide::left, 710,
       {865, 648, 1110, 778}, {880, 663, 1080, 763}},
      {"near the bottom right, body wider than the left", {150, 700, 1200, 720}, TShadowSide::above, 675,
       {563, 565, 793, 710}, {578, 580, 778, 680}},
      {"right side keeps the window's bottom 10 inside", {100, 780, 200, 790}, TShadowSide::right, 780,
       {190, 680, 435, 810}, {220, 695, 420, 795}},
      {"on no monitor: against a zero rectangle", {2000, 2000, 2010, 2010}, TShadowSide::left, -20,
       {1765, -120, 2010, 10}, {1780, -105, 1980, -5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TShadowPlacement p = PlaceDropShadow(c.Anchor, 200, 100, 5);
    EXPECT_EQ(p.Side, c.Side);
    EXPECT_EQ(p.Arrow, c.Arrow);
    EXPECT_EQ(p.Window, c.Window);
    EXPECT_EQ(p.Body, c.Body);
  }
}

TEST_F(DropShadowPlacement, TakesTheFirstMonitorThatMeetsTheAnchor) {
  SetMonitors({{{0, 0, 1280, 800}, {0, 0, 1280, 800}}, {{1280, 0, 2560, 1024}, {1280, 0, 2560, 1024}}});
  // On the first monitor it would go left with the arrow kept at 780.
  TShadowPlacement p = PlaceDropShadow({1300, 940, 1400, 960}, 200, 100, 5);
  EXPECT_EQ(p.Side, TShadowSide::right);
  EXPECT_EQ(p.Arrow, 950);
}

// A popup with content of its own: a red square filling its body.
class TOwnContent : public TDropShadow {
 protected:
  void Paint() override {
    Canvas().Brush = {RGB(255, 0, 0), TBrushStyle::bsSolid};
    Canvas().FillRect({0, 0, BodyWidth(), BodyHeight()});
  }
};

struct DropShadowFade : ::testing::Test {
  TManualClock clock;
  TOwnContent shadow;
  std::vector<int> alphas, percents;
  int shown = 0;

  void SetUp() override {
    SetWindowClock(&clock);
    shadow.SetAnchorRect({100, 100, 140, 120});
    shadow.SetWidth(60);
    shadow.SetHeight(40);
    shadow.OnProgress = [this](TControl*, int percent) { percents.push_back(percent); };
    shadow.OnShown = [this](TControl*) { ++shown; };
  }
  void TearDown() override {
    shadow.CloseUp();
    SetWindowClock(nullptr);
  }
  void Tick(int times) {
    for (int i = 0; i < times; ++i) {
      clock.Advance(TDropShadow::kFadeInterval);
      ProcessMessages();
      alphas.push_back(LayeredWindowAlpha(shadow));
    }
  }
};

TEST_F(DropShadowFade, StepsFromEightyByFiftyEveryEighteenMilliseconds) {
  shadow.Popup();
  EXPECT_TRUE(shadow.Visible());
  EXPECT_EQ(LayeredWindowAlpha(shadow), 80);
  clock.Advance(TDropShadow::kFadeInterval - 1);
  ProcessMessages();
  EXPECT_EQ(shadow.CurrentAlpha(), 80);  // not yet due
  clock.Advance(1);
  ProcessMessages();
  Tick(4);
  EXPECT_EQ(alphas, (std::vector<int>{180, 230, 255, 255}));
  EXPECT_EQ(shadow.CurrentAlpha(), 280);
  EXPECT_EQ(percents, (std::vector<int>{51, 71, 90}));
  EXPECT_EQ(shown, 1);  // and the timer has stopped
}

TEST_F(DropShadowFade, ALowerOpacityEndsSoonerAndCapsTheAlpha) {
  shadow.SetOpacity(150);
  shadow.Popup();
  Tick(3);
  EXPECT_EQ(alphas, (std::vector<int>{130, 150, 150}));
  EXPECT_EQ(percents, (std::vector<int>{87}));
  EXPECT_EQ(shown, 1);
}

TEST_F(DropShadowFade, IsClickThroughAndClosesUp) {
  shadow.Popup();
  EXPECT_EQ(shadow.Perform(WM_NCHITTEST), HTTRANSPARENT);
  EXPECT_EQ(WindowFromPoint({shadow.Left() + 40, shadow.Top() + 40}), nullptr);
  shadow.CloseUp();
  EXPECT_FALSE(shadow.Visible());
  EXPECT_FALSE(shadow.HandleAllocated());
  Tick(1);
  EXPECT_TRUE(percents.empty());
}

TEST_F(DropShadowFade, ThePictureHasTheShadowTheCalloutAndTheContent) {
  shadow.Popup();
  auto picture = shadow.Picture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(LayeredWindowPicture(shadow), picture);
  // Window 90 x 85 below the anchor; the body at (15, 30) in it.
  ASSERT_EQ(picture->Width(), 90);
  ASSERT_EQ(picture->Height(), 85);
  EXPECT_EQ(picture->GetPixel(15 + 30, 30 + 20), RGB(255, 0, 0));  // the content
  EXPECT_EQ(picture->GetAlpha(15 + 30, 30 + 20), 255);
  EXPECT_EQ(picture->GetPixel(12, 28), RGB(243, 243, 243));  // the body around it, in the inner margin
  EXPECT_EQ(picture->GetAlpha(0, 0), 0);                      // the corner, beyond the shadow
  int arrowX = shadow.ArrowPos() - shadow.Left();
  EXPECT_EQ(picture->GetAlpha(arrowX, 18), 255);              // inside the arrow
  EXPECT_LT(picture->GetAlpha(arrowX - 14, 18), 255);         // beside it
  EXPECT_GT(picture->GetAlpha(3, 50), 0);                     // the shadow in the margin
  EXPECT_LT(picture->GetAlpha(3, 50), 20);
  shadow.SetColor(RGB(200, 220, 240));
  EXPECT_EQ(shadow.Picture(), nullptr);  // a new colour drops the picture
}

}  // namespace
}  // namespace kuv
