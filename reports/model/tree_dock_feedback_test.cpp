#include "reports/model/tree_dock_feedback.h"

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/recording_dc.h"

namespace kuv::Reports {
namespace {

const bool kFontsPinned = test::PinTestFonts();

TEST(TreeDockFeedBackTest, ThePictureAndItsRecording) {
  ASSERT_TRUE(kFontsPinned);
  TTreeDockFeedBack feedback;
  feedback.SetBounds(300, 200, 120, 44);
  feedback.SetCaption("clientes.nome");
  EXPECT_EQ(feedback.Picture(), nullptr);  // no window yet
  feedback.HandleNeeded();
  const auto picture = std::dynamic_pointer_cast<TCairoDC>(feedback.Picture());
  ASSERT_TRUE(picture);
  EXPECT_EQ(LayeredWindowAlpha(feedback), TTreeDockFeedBack::kOpacity);
  EXPECT_EQ(feedback.ExStyle() & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW),
            WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW);
  EXPECT_EQ(feedback.Perform(WM_NCHITTEST), HTTRANSPARENT);
  test::ExpectReferencePicture(*picture, "tree_dock_feedback");
  // Translucent inside, the corners left clear.
  EXPECT_EQ(picture->GetAlpha(0, 0), 0);
  EXPECT_GT(picture->GetAlpha(60, 38), 0);
  EXPECT_LT(picture->GetAlpha(60, 38), 255);

  TRecordingDC recording;
  feedback.DrawPicture(recording);
  for (const std::string& call : recording.Calls()) std::printf("%s\n", call.c_str());
  ASSERT_GE(recording.Calls().size(), 3u);

  // A new caption is drawn at once.
  feedback.SetCaption("Vendas");
  EXPECT_NE(feedback.Picture(), picture);
}

TEST(TreeDockFeedBackTest, AWindowWithoutAreaPaintsNothing) {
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
