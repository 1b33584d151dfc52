/*
 * Checks the dots' arithmetic by itself, then the panel on a form with a plain green owner, whose
 * even colour makes single pixels enough to tell veil, dots and background apart. The fixture
 * installs a manual clock, so timer ticks come just when a test advances it and processes
 * messages. Overlay builds the panels and gives them to the owner; a test deletes one early when
 * it needs the parent's event back or wants a second panel.
 */
#include "client/ui/status_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "client/ui/link_button.h"
#include "client/ui/paint_control_to.h"
#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"

namespace kuv {
namespace {

const bool fontsPinned = test::PinTestFonts();

TEST(StatusPanelDotTest, AtCounterZeroTheDotsStandNearTheTopWithNegativeSteps) {
  // Each value is -2 * i * i. For i = 4 the step -32 gives the angle -90 - 180 * 0.64 cubed, about
  // -137, which is within the bounds below.
  const int steps[] = {0, -2, -8, -18, -32};
  for (int i = 0; i < TStatusPanel::kDotCount; ++i) {
    TStatusDot dot = StatusPanelDot(0, i);
    EXPECT_EQ(dot.Step, steps[i]);
    EXPECT_LE(dot.Angle, -90) << i;  // on the ring's upper half, at the top or just before it
    EXPECT_GT(dot.Angle, -180) << i;
  }
  EXPECT_DOUBLE_EQ(StatusPanelDot(0, 0).Angle, -90);
  EXPECT_DOUBLE_EQ(StatusPanelDot(0, 0).Radius, 5);
  // Past half way the ease runs on from the other side; at 100 the dot is back.
  EXPECT_DOUBLE_EQ(StatusPanelDot(75, 0).Angle, -90 + 180 * (std::pow(1.5 - 2, 3) + 2));
  // Step 75 mirrors to 25, so the radius is 5 - 3 * 0.125 = 4.625.
  EXPECT_DOUBLE_EQ(StatusPanelDot(75, 0).Radius, 5 - 3 * std::pow(25.0 / 50, 3));
  EXPECT_EQ(StatusPanelDot(100, 0).Step, 0);
}

// A form with a green owner control of 160 x 120 at (20, 10).
class StatusPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fontsPinned);
    SetWindowClock(&clock);
    form.SetBounds(0, 0, 200, 150);
    form.SetColor(RGB(255, 255, 255));
    owner = form.Own(std::make_unique<TWinControl>());
    owner->SetColor(RGB(0, 160, 0));
    owner->SetBounds(20, 10, 160, 120);
    owner->SetParent(&form);
    form.HandleNeeded();
  }
  // The clock is a member of the fixture, so the window code must let go of it before the fixture
  // is destroyed.
  void TearDown() override { SetWindowClock(nullptr); }
  TStatusPanel* Overlay(bool light, bool animate, bool fitOwner, bool showCancel) {
    return owner->Own(std::make_unique<TStatusPanel>(owner, false, light, animate, fitOwner, showCancel));
  }
  std::unique_ptr<TCairoDC> Picture(TStatusPanel& panel) {
    auto dc = std::make_unique<TCairoDC>(panel.Width(), panel.Height());
    PaintControlTo(panel, *dc, false, false);
    return dc;
  }

  TManualClock clock;
  TWinControl form;
  TWinControl* owner = nullptr;
};

TEST_F(StatusPanelTest, FitOwnerCoversTheOwnerAndFollowsItWhenItsParentResizes) {
  int kept = 0;
  // Set before the panel exists, so that this is the handler the panel takes over and later gives
  // back.
  form.OnResize = [&](TControl*) { ++kept; };
  TStatusPanel* panel = Overlay(false, false, true, false);
  EXPECT_EQ(panel->Parent(), &form);
  EXPECT_TRUE(panel->Visible());
  EXPECT_EQ(panel->BoundsRect(), owner->BoundsRect());
  EXPECT_EQ(form.Controls(form.ControlCount() - 1), panel);  // in front

  // Aligned to the client area, the owner grows with the form, and the panel has to follow it to
  // the same bounds.
  owner->SetAlign(TAlign::alClient);
  form.SetBounds(0, 0, 300, 200);
  EXPECT_EQ(panel->BoundsRect(), (TRect{0, 0, 300, 200}));
  EXPECT_EQ(panel->Snapshot()->Width(), 300);
  EXPECT_EQ(kept, 0);  // the kept event waits while the panel is attached
  delete panel;
  // The width changes once more so that the form raises its resize event, now with the handler
  // given back.
  form.SetBounds(0, 0, 310, 200);
  EXPECT_EQ(kept, 1);
}

TEST_F(StatusPanelTest, TheSnapshotIsVeiledUnlessLightAndTheButtonSitsBelowTheRing) {
  TStatusPanel* dark = Overlay(false, false, true, true);
  TColor veiled = dark->Snapshot()->GetPixel(5, 5);
  // The veil is black at alpha 50, which leaves 205/255 of the green: 160 becomes 128 in whole
  // numbers, and the tolerance of 1 allows for rounding.
  EXPECT_NEAR(GetGValue(veiled), 160 * (255 - 50) / 255, 1);
  const TRect ring = dark->RingRect();
  // The owner is 160 x 120, so the 50 x 50 ring starts at ((160 - 50) / 2, (120 - 50) / 2) = (55,
  // 35).
  EXPECT_EQ(ring, (TRect{55, 35, 105, 85}));
  TLinkButton* button = dark->CancelButton();
  EXPECT_EQ(button->Caption(), "Cancelar");
  EXPECT_TRUE(button->Visible());
  EXPECT_EQ(button->Top(), ring.Bottom + 5);
  EXPECT_EQ(button->Left(), (160 - button->Width()) / 2);
  delete dark;

  TStatusPanel* light = Overlay(true, false, true, false);
  EXPECT_EQ(light->Snapshot()->GetPixel(5, 5), RGB(0, 160, 0));
  EXPECT_FALSE(light->CancelButton()->Visible());
}

TEST_F(StatusPanelTest, CancelFiresOnlyWithShowCancel) {
  for (bool showCancel : {true, false}) {
    TStatusPanel* panel = Overlay(false, false, true, showCancel);
    int cancels = 0;
    panel->OnCancel = [&](TControl*) { ++cancels; };
    // The handler is called directly, which works on the hidden button too; the second round thus
    // tests the check inside the handler, not the button's visibility.
    panel->CancelButton()->OnClick(panel->CancelButton());
    EXPECT_EQ(cancels, showCancel ? 1 : 0);
    // OnCancel refers to the local counter, so the panel goes before the counter does.
    delete panel;
  }
}

TEST_F(StatusPanelTest, TheTimerTurnsTheDotsEvery15Milliseconds) {
  TStatusPanel* panel = Overlay(false, true, true, false);
  // Each 15 ms step is processed on its own, so two ticks are expected to raise the counter to
  // exactly 2.
  clock.Advance(15);
  ProcessMessages();
  clock.Advance(15);
  ProcessMessages();
  EXPECT_EQ(panel->Counter(), 2);
  EXPECT_EQ(panel->Perform(WM_ERASEBKGND, 0), 1);
  EXPECT_EQ(panel->Perform(WM_PRINTCLIENT, 0), 0);
}

TEST_F(StatusPanelTest, PicturesAtTwoCountersMatchTheirReferences) {
  TStatusPanel* panel = Overlay(false, true, true, true);
  // At 0 the steps are zero or negative (0 to -32); at 37 they are all positive (37, 35, 29, 19,
  // 5), so both signs are pictured.
  for (int counter : {0, 37}) {
    panel->SetCounter(counter);
    test::ExpectReferencePicture(*Picture(*panel), "status-panel-" + std::to_string(counter));
  }
  delete panel;
  TStatusPanel* light = Overlay(true, true, true, false);
  light->SetCounter(0);
  // The ring starts at (55, 35), so its centre is (80, 60), and dot 0 at angle -90 lies 20 pixels
  // above it at (80, 40).
  auto picture = Picture(*light);
  // The first dots overlap at the ring's top: their light blue covers the green owner there.
  EXPECT_LE(test::ChannelDistance(picture->GetPixel(80, 40), TStatusPanel::kLightDotColor), 4);
  EXPECT_EQ(picture->GetPixel(80, 60), RGB(0, 160, 0));  // the ring's middle stays clear
}

// A page that has not been laid out yet.
class TPendingPage : public TWinControl {
 public:
  bool GetInterface(const TGUID& iid, void** obj) override;
};

class TPendingAnswer : public TInterfacedObject, public IFramePage {
 public:
  KUV_INTERFACED(TPendingAnswer, IFramePage)
  bool IsLaidOut() override { return false; }
};

// Answers IFramePage with a new object and passes other interfaces to the base class. The AddRef
// makes the reference the caller's, to be released by it as COM requires.
bool TPendingPage::GetInterface(const TGUID& iid, void** obj) {
  if (iid != IIDOf<IFramePage>()) return TWinControl::GetInterface(iid, obj);
  auto* answer = new TPendingAnswer;
  answer->AddRef();
  *obj = static_cast<IFramePage*>(answer);
  return true;
}

TEST_F(StatusPanelTest, TheSnapshotLeavesOutAPageNotLaidOut) {
  auto* page = owner->Own(std::make_unique<TPendingPage>());
  page->SetColor(RGB(255, 0, 0));
  page->SetBounds(10, 10, 40, 40);
  page->SetParent(owner);
  TStatusPanel* light = Overlay(true, false, true, false);
  // The point lies inside the red page, which covers (10, 10) to (50, 50); green there means the
  // page was skipped. The light panel has no veil, so the colour can be compared exactly.
  EXPECT_EQ(light->Snapshot()->GetPixel(20, 20), RGB(0, 160, 0));
}

}  // namespace
}  // namespace kuv
