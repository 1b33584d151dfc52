/*
 * Checks the drag window through its window properties, through the composed screen compared with
 * a reference picture, and through the drawing calls that a recording context collects. The
 * fixture makes the global screen small for each test and puts the saved one back afterwards. A
 * second test takes away the width or the height and expects neither a picture nor a drawing call.
 */
#include "reports/model/tree_dock_feedback.h"

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/recording_dc.h"
#include "platform/graphics/screen.h"
#include "platform/graphics/screen_compositor.h"

namespace kuv::Reports {
namespace {

// Set during static initialisation, before the tests run, because text widths and the reference
// picture depend on the fonts.
const bool kFontsPinned = test::PinTestFonts();

// A small screen, given back afterwards.
class TreeDockFeedBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Screen();
    Screen().Width = 160;
    Screen().Height = 84;
  }
  void TearDown() override {
    SetActiveWindow(nullptr);
    Screen() = saved_;
  }
  TScreenInfo saved_;
};

TEST_F(TreeDockFeedBackTest, ThePictureOnTheScreenAndItsRecording) {
  ASSERT_TRUE(kFontsPinned);
  TTreeDockFeedBack feedback;
  feedback.SetBounds(20, 20, 120, 44);
  feedback.SetCaption("clientes.nome");
  EXPECT_EQ(feedback.Picture(), nullptr);  // no window yet
  feedback.HandleNeeded();
  const auto picture = std::dynamic_pointer_cast<TCairoDC>(feedback.Picture());
  ASSERT_TRUE(picture);
  EXPECT_EQ(LayeredWindowAlpha(feedback), TTreeDockFeedBack::kOpacity);
  EXPECT_EQ(feedback.ExStyle() & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW),
            WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW);
  EXPECT_EQ(feedback.Perform(WM_NCHITTEST), HTTRANSPARENT);
  // Translucent inside, the corners nearly clear.
  EXPECT_LT(picture->GetAlpha(0, 0), 64);
  EXPECT_GT(picture->GetAlpha(60, 38), 0);
  EXPECT_LT(picture->GetAlpha(60, 38), 255);
  // As the screen shows it: blended at 170 over the desktop.
  ShowTopLevelWindow(feedback, false);
  std::unique_ptr<TCairoDC> screen = ComposeScreen();
  test::ExpectReferencePicture(*screen, "tree_dock_feedback");

  // The recording: gradient from aqua lightened 90 % to 50 % at alpha 128
  // along the diagonal, the 2-pixel aqua outline at 200, the centred caption.
  TRecordingDC recording;
  feedback.DrawPicture(recording);
  // The corner centres come from the box of 119 by 43 and the radius 5: 119 - 5 = 114 and 43 - 5 =
  // 38.
  const std::string figure = "M 5,0 L 109,0 A 114,5 r=5 -270-90 A 114,38 r=5 0-90 A 5,38 r=5 -90-90 A 5,5 r=5 -180-90 Z";
  // Aqua has no red, so lightening shows there: 90 % of 255 is 229.5, cut to 229, and 50 % is
  // 127.5, cut to 127.
  EXPECT_EQ(recording.Calls(),
            (std::vector<std::string>{
                "FillPath " + figure + " brush=" + std::to_string(RGB(229, 255, 255)) + ",128 to " +
                    std::to_string(RGB(127, 255, 255)) + ",128 from 0,0 to 118,42",
                "StrokePath " + figure + " pen=" + std::to_string(RGB(0, 255, 255)) + ",200,2",
                "TextOut 21,25 \"clientes.nome\" color=0 font=DejaVu Sans,8"}));

  // A new caption is drawn at once.
  feedback.SetCaption("Vendas");
  // Each render makes a new context, and the old one is still held here, so a different pointer
  // proves a redraw.
  EXPECT_NE(feedback.Picture(), picture);
}

TEST_F(TreeDockFeedBackTest, AWindowWithoutAreaPaintsNothing) {
  // Right and Bottom serve as width and height here, as SetBounds takes them.
  for (const TRect& bounds : {TRect{0, 0, 0, 30}, TRect{0, 0, 80, 0}}) {
    TTreeDockFeedBack feedback;
    feedback.SetBounds(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
    feedback.SetCaption("x");
    feedback.HandleNeeded();
    EXPECT_EQ(feedback.Picture(), nullptr);
    TRecordingDC recording;
    feedback.DrawPicture(recording);
    EXPECT_TRUE(recording.Calls().empty());
  }
}

}  // namespace
}  // namespace kuv::Reports
