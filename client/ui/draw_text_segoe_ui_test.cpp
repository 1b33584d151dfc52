/*
 * Checks both ways of drawing the text: the outline by its recorded call and the restored font,
 * and the opacity of both by the darkest pixel they leave on a bitmap.
 */
#include "client/ui/draw_text_segoe_ui.h"

#include <gtest/gtest.h>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

TEST(DrawTextSegoeUITest, OutlineFillsTheGlyphPathAndTheStateIsKept) {
  TRecordingDC dc;
  DrawTextSegoeUI(dc, {4, 5}, "Meta", RGB(10, 20, 30), 200, 14, fsBold | fsItalic, true);
  ASSERT_EQ(dc.Calls().size(), 1u);
  // The path carries the origin and the text; the colour and alpha follow in the same call.
  EXPECT_NE(dc.Calls()[0].find("T 4,5 \"Meta\""), std::string::npos) << dc.Calls()[0];
  EXPECT_NE(dc.Calls()[0].find(std::to_string(RGB(10, 20, 30)) + ",200"), std::string::npos) << dc.Calls()[0];
  EXPECT_EQ(dc.State().Font.Name, TFontState().Name);
}

// The darkest pixel of the text's box: full colour opaque, half-way at half opacity.
TEST(DrawTextSegoeUITest, TextIsLaidOverAtItsOpacity) {
  for (bool outline : {false, true})
    for (uint8_t alpha : {uint8_t(255), uint8_t(128)}) {
      TCairoDC dc(80, 40);
      DrawTextSegoeUI(dc, {2, 2}, "HH", clBlack, alpha, 20, fsBold, outline);
      int darkest = 255;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) darkest = std::min<int>(darkest, GetRValue(dc.GetPixel(x, y)));
      // Black at 128 of 255 over white leaves 255 - 128 = 127. The margin of 10 allows for strokes
      // that do not fill a pixel.
      if (alpha == 255)
        EXPECT_LE(darkest, 10) << outline;
      else
        EXPECT_NEAR(darkest, 127, 10) << outline;
    }
}

}  // namespace
}  // namespace kuv
