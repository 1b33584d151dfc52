/*
 * Checks the drawing helpers in two ways: by reading pixels back from a bitmap, and by comparing
 * the text of the calls that a recording context notes down. Tests choose between the system and
 * the fallback drawing by changing the global screen description, which the fixture resets after
 * each test. The expected colours are written out as numbers, so a change from truncating to
 * rounding would show up.
 */
#include "client/ui/draw_helpers.h"

#include <gtest/gtest.h>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "platform/graphics/screen.h"

namespace kuv {
namespace {

// Puts the default screen back after a test changed it.
class DrawHelpersTest : public ::testing::Test {
 protected:
  void TearDown() override { Screen() = TScreenInfo(); }
};

// Half of 255 is 127.5, and the step is cut to 127 both ways: black rises to 127, while white
// falls to 128. Five percent of 255 is cut from 12.75 to 12, which leaves 243.
TEST_F(DrawHelpersTest, ColourMixingTruncates) {
  struct Case {
    TColor actual, expected;
  } cases[] = {
      {LightenColor(clBlack, 50), RGB(127, 127, 127)},
      {DarkenColor(clWhite, 50), RGB(128, 128, 128)},
      {BlendColors(RGB(1, 2, 3), RGB(1, 2, 3), 77), RGB(1, 2, 3)},
      {BlendColors(RGB(10, 200, 0), RGB(0, 100, 255), 33), RGB(7, 167, 84)},
      {DarkenColor(clWhite, 5), RGB(243, 243, 243)},
      {LightenColor(clBtnFace, 40), RGB(229, 226, 222)},  // system colour resolved first
      {ColorToPaletteRGB(RGB(1, 2, 3)), 0x02030201},
      {ColorToPaletteRGB(clWhite), 0x02FFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST_F(DrawHelpersTest, StripGradientWithoutTheSystemRoutine) {
  Screen().HasSystemGradient = false;
  TRecordingDC dc;
  // Three one-pixel strips from x = 5. The green channel falls from 100 over 66 to 33, since (300
  // - 100) / 3 and (300 - 200) / 3 are truncated; the second colour itself is not reached.
  GradientFillRect(dc, RGB(0, 100, 255), RGB(100, 0, 0), true, {5, 0, 8, 4});
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{
                            "FillRect 5,0,6,4 brush=" + std::to_string(RGB(0, 100, 255)),
                            "FillRect 6,0,7,4 brush=" + std::to_string(RGB(33, 66, 170)),
                            "FillRect 7,0,8,4 brush=" + std::to_string(RGB(66, 33, 85)),
                        }));
  EXPECT_EQ(dc.State().Brush.Color, clWhite);  // the canvas's brush is kept
  Screen().HasSystemGradient = true;
  dc.ClearCalls();
  // With the system routine the whole rectangle is one call, and 16777215 is white as a number.
  GradientFillRect(dc, clBlack, clWhite, false, {0, 0, 2, 2});
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"GradientFill 0,0,2,2 0 16777215 vertical"}));
}

TEST_F(DrawHelpersTest, CheckGlyphDependsOnColourDepth) {
  for (int bits : {8, 32}) {
    Screen().BitsPerPixel = bits;
    EXPECT_EQ(IsLowColorDisplay(), bits == 8);
    TCairoDC dc(20, 20);
    DrawCheckBoxGlyph(dc, {0, 0, 20, 20}, 1);
    // Low colour frames the whole square in grey; otherwise a 13-pixel glyph sits centred.
    EXPECT_EQ(dc.GetPixel(0, 0), bits == 8 ? clGray : clWhite) << bits;
    // Pixel (3, 3) is the frame's corner for the centred 13-pixel glyph, but lies inside the
    // 20-pixel low-colour box.
    EXPECT_EQ(dc.GetPixel(3, 3), bits == 8 ? clWhite : RGB(28, 81, 128)) << bits;
    // The mark starts at (6, 6) in both looks, so this is its column 3, which covers rows 9 to 11.
    EXPECT_EQ(dc.GetPixel(9, 10), clBlack) << bits;  // a pixel of the mark
    // Drawn over the checked box on purpose: the fill of the new box has to wipe out the old mark.
    DrawCheckBoxGlyph(dc, {0, 0, 20, 20}, 0);
    EXPECT_EQ(dc.GetPixel(9, 10), clWhite) << bits;
    DrawCheckBoxGlyph(dc, {0, 0, 20, 20}, 2);
    EXPECT_EQ(dc.GetPixel(9, 10), clGray) << bits;
    EXPECT_EQ(dc.GetPixel(4, 4), ColorToRGB(clBtnFace)) << bits;
  }
  // The glyph is a bitmap copied centred; a state it does not know shows unchecked.
  TCairoDC raster(30, 30);
  // The recorder passes its calls on to the raster, so both the call and the resulting pixels can
  // be checked. The loop's last pass left 32 bits per pixel, which selects the bitmap glyph.
  TRecordingDC calls(&raster);
  DrawCheckBoxGlyph(calls, {10, 10, 30, 30}, 7);
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"CopyRect 0,0,13,13 to 13,13"}));
  EXPECT_EQ(raster.GetPixel(13, 13), RGB(28, 81, 128));
  // Where a checked glyph starting at (13, 13) would have its mark.
  EXPECT_EQ(raster.GetPixel(19, 20), clWhite);
}

TEST_F(DrawHelpersTest, GripRowsAlternate) {
  TRecordingDC dc;
  // Rows start at y = 0 and y = 3; the second is shifted from x = 10 to 13, and its light dot ends
  // at 6, one pixel below the rectangle.
  DrawGrip(dc, {10, 0, 20, 5});
  std::string light = std::to_string(LightenColor(clBtnFace, 40)), dark = std::to_string(DarkenColor(clBtnFace, 10));
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{
                            "FillRect 11,1,13,3 brush=" + light,
                            "FillRect 10,0,12,2 brush=" + dark,
                            "FillRect 14,4,16,6 brush=" + light,
                            "FillRect 13,3,15,5 brush=" + dark,
                        }));
}

TEST_F(DrawHelpersTest, RoundCornerLightensThreeAndBlendsFour) {
  TCairoDC dc(6, 6);
  dc.State().Brush.Color = RGB(0, 0, 200);
  dc.FillRect({0, 0, 6, 6});
  DrawRoundCorner(dc, RGB(200, 0, 0), 5, -1, -1, 5);
  // Red 200 lightened by 20 percent gains 11, and the empty channels gain 51. A quarter of the way
  // from blue 200 to red 200 is (50, 0, 150).
  TColor light = RGB(211, 51, 51), blended = RGB(50, 0, 150);
  for (auto [x, y] : {std::pair{5, 3}, {4, 4}, {3, 5}}) EXPECT_EQ(dc.GetPixel(x, y), light) << x << "," << y;
  for (auto [x, y] : {std::pair{3, 4}, {4, 3}, {4, 5}, {5, 4}}) EXPECT_EQ(dc.GetPixel(x, y), blended) << x << "," << y;
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 200));
}

}  // namespace
}  // namespace kuv
