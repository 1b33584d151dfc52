#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/image_list.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

TEST(ColorTest, ChannelsAndSystemColors) {
  EXPECT_EQ(RGB(127, 157, 185), 12164479);  // decimal colours are 0x00BBGGRR
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(212, 208, 200));
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(SystemColor(200)), clBlack);
  EXPECT_EQ(clNone, 536870911);
}

TEST(ColorTest, ColourTextBothWays) {
  struct Case {
    TColor color;
    const char* text;
  };
  for (const Case& c : {Case{clRed, "clRed"}, Case{clNone, "clNone"}, Case{clBtnFace, "clBtnFace"},
                        Case{clDefault, "clDefault"}, Case{RGB(1, 2, 3), "$00030201"},
                        Case{SystemColor(99), "$FF000063"}}) {
    EXPECT_EQ(ColorToString(c.color), c.text);
    EXPECT_EQ(StringToColor(c.text), c.color) << c.text;
  }
  EXPECT_EQ(StringToColor("CLRED"), clRed);
  EXPECT_EQ(StringToColor("255"), clRed);
  for (const char* bad : {"", "red", "$GG", "clRedd"}) {
    try {
      StringToColor(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
}

// A picture of which pixels of a small surface are not white, row by row.
std::string Marks(TDeviceContext& dc, int width, int height) {
  std::string out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out += dc.GetPixel(x, y) == clWhite ? '.' : '#';
    out += '\n';
  }
  return out;
}

TEST(CairoDCTest, AliasedPixelRules) {
  TCairoDC dc(6, 5);
  dc.State().Brush.Color = clBlack;
  dc.FillRect({1, 1, 3, 3});
  dc.MoveTo(4, 0);
  dc.LineTo(4, 3);  // the end point (4, 3) stays white
  EXPECT_EQ(Marks(dc, 6, 5),
            "....#.\n"
            ".##.#.\n"
            ".##.#.\n"
            "......\n"
            "......\n");
}

TEST(CairoDCTest, OutlineInsideBoundsWithDottedPenAndOrigin) {
  TCairoDC dc(7, 5);
  dc.State().Pen.Style = TPenStyle::psDot;
  dc.State().Brush.Color = RGB(0, 0, 255);
  dc.State().Origin = {1, 0};
  dc.Rectangle({0, 0, 5, 4});
  dc.State().Origin = {};
  EXPECT_EQ(Marks(dc, 7, 5),
            ".#.#.#.\n"
            ".####..\n"
            "..####.\n"
            ".#.#.#.\n"
            ".......\n");
  EXPECT_EQ(dc.GetPixel(3, 1), RGB(0, 0, 255));  // the interior has the brush
  EXPECT_EQ(dc.GetPixel(10, 1), clNone);
}

TEST(CairoDCTest, StateStackAndText) {
  TCairoDC dc(60, 20);
  dc.SaveDC();
  dc.State().Font.Points = 20;
  TPoint big = dc.TextExtent("Wg");
  EXPECT_TRUE(dc.RestoreDC());
  EXPECT_FALSE(dc.RestoreDC());
  TPoint small = dc.TextExtent("Wg");
  EXPECT_GT(big.X, small.X);
  EXPECT_GT(small.Y, 0);
  dc.State().BkMode = TBkMode::bmTransparent;
  dc.TextOut(0, 0, "Wg");
  EXPECT_NE(Marks(dc, 60, 20).find('#'), std::string::npos);
}

TEST(CairoDCTest, TextInATurnedFontRunsUpFromItsPoint) {
  TCairoDC dc(60, 60);
  dc.State().BkMode = TBkMode::bmTransparent;
  dc.State().Font.Escapement = 900;
  const TPoint extent = dc.TextExtent("WWWW");
  ASSERT_LT(extent.Y, 30);
  ASSERT_GT(extent.X, 30);
  dc.TextOut(10, 55, "WWWW");
  // Ink only in the column from x 10, one line high, above y 55.
  bool inside = false, outside = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      if (dc.GetPixel(x, y) == clWhite) continue;
      const bool column = x >= 10 && x < 10 + extent.Y && y >= 55 - extent.X && y <= 55;
      (column ? inside : outside) = true;
    }
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);
}

TEST(CairoDCTest, BadSizesRaiseAndPngIsWritten) {
  for (auto [w, h] : {std::pair{-1, 4}, {4, -1}, {32769, 1}, {1, 40000}})
    EXPECT_THROW(TCairoDC(w, h), Exception) << w << "x" << h;
  TCairoDC dc(3, 2);
  std::string path = ::testing::TempDir() + "cairo_dc_test.png";
  dc.SavePng(path);
  std::ifstream file(path, std::ios::binary);
  std::string head(8, '\0');
  file.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
  std::remove(path.c_str());
}

TEST(CairoDCTest, ClipAndCopy) {
  TCairoDC source(4, 4), target(6, 4);
  source.State().Brush.Color = clBlack;
  source.FillRect({1, 0, 3, 4});
  target.State().Origin = {1, 0};
  target.IntersectClipRect({0, 0, 3, 4});  // surface columns 1 to 3
  target.CopyRect(source, {0, 0, 4, 2}, {0, 1});
  target.State().Origin = {};
  EXPECT_EQ(Marks(target, 6, 4),
            "......\n"
            "..##..\n"
            "..##..\n"
            "......\n");
  // The source's origin moves what is read; what falls off the target is left out.
  TCairoDC strip(2, 2);
  strip.State().Brush.Color = clBlack;
  strip.FillRect({0, 0, 1, 2});
  strip.State().Origin = {1, 0};
  TCairoDC wide(6, 4);
  wide.CopyRect(strip, {-1, 0, 1, 2}, {5, 2});
  EXPECT_EQ(Marks(wide, 6, 4),
            "......\n"
            "......\n"
            ".....#\n"
            ".....#\n");
  TRecordingDC noPixels;
  EXPECT_THROW(target.CopyRect(noPixels, {0, 0, 1, 1}, {0, 0}), Exception);
}

TEST(RecordingDCTest, RecordsCallsAndTeesPixels) {
  TCairoDC raster(10, 10);
  TRecordingDC dc(&raster);
  dc.State().Origin = {2, 1};
  dc.State().Brush.Color = clBlack;
  dc.FillRect({0, 0, 2, 2});
  dc.State().Pen.Style = TPenStyle::psDot;
  dc.Rectangle({0, 0, 4, 3});
  dc.TextOut(1, 1, "abc");
  EXPECT_EQ(dc.TextExtent("abc").X, 3 * TRecordingDC::kCharWidth);
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{
                            "FillRect 2,1,4,3 brush=0",
                            "Rectangle 2,1,6,4 brush=0 pen=0,1,dot",
                            "TextOut 3,2 \"abc\" color=0 font=DejaVu Sans,8",
                        }));
  EXPECT_EQ(dc.GetPixel(0, 0), clBlack);  // through the tee, with the origin
  raster.State().Origin = {};
  EXPECT_EQ(raster.GetPixel(2, 1), clBlack);
  EXPECT_EQ(raster.GetPixel(1, 1), clWhite);
  EXPECT_EQ(TRecordingDC().GetPixel(0, 0), clNone);
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

// The clip set on the surface is kept while the state's clip stays the
// same, and follows every change: a narrower rectangle, a restore, the same
// rectangle again after another, and a path that replaces one of equal shape.
TEST(CairoDCTest, TheSurfaceClipFollowsTheStatesClip) {
  TCairoDC dc(6, 3);
  dc.State().Brush = {clBlack, false};
  auto fillAll = [&] { dc.FillRect({0, 0, 6, 3}); };
  auto clearAll = [&] {
    dc.State().Brush.Color = clWhite;
    fillAll();
    dc.State().Brush.Color = clBlack;
  };
  dc.SaveDC();
  dc.IntersectClipRect({0, 0, 2, 3});
  fillAll();
  dc.IntersectClipRect({1, 0, 2, 3});
  clearAll();
  EXPECT_EQ(Marks(dc, 6, 3), "#.....\n#.....\n#.....\n");
  dc.RestoreDC();
  dc.SaveDC();
  dc.IntersectClipRect({4, 1, 6, 2});
  fillAll();
  dc.RestoreDC();
  EXPECT_EQ(Marks(dc, 6, 3), "#.....\n#...##\n#.....\n");
  clearAll();  // unclipped again
  EXPECT_EQ(Marks(dc, 6, 3), "......\n......\n......\n");
  auto left = std::make_shared<TPath>(TPath().MoveTo(0, 0).LineTo(3, 0).LineTo(3, 3).LineTo(0, 3).Close());
  dc.SelectClipPath(left);
  fillAll();
  dc.SelectClipPath(std::make_shared<TPath>(TPath().MoveTo(3, 0).LineTo(6, 0).LineTo(6, 3).LineTo(3, 3).Close()));
  clearAll();
  dc.SelectClipPath(nullptr);
  EXPECT_EQ(Marks(dc, 6, 3), "###...\n###...\n###...\n");
}

// Fills write their pixels without a cairo path, so nothing else clears the
// point a text leaves: a shape drawn after text must not start from there.
TEST(CairoDCTest, AShapeAfterTextAndFillsStartsWhereItSays) {
  TCairoDC dc(60, 30, true);
  dc.State().BkMode = TBkMode::bmTransparent;
  dc.TextOut(0, 0, "W");
  dc.State().Brush = {clBlack, false};
  dc.FillRect({0, 28, 2, 30});
  EXPECT_EQ(dc.GetAlpha(1, 29), 255);  // opaque on a transparent surface
  dc.Polygon({{50, 20}, {58, 20}, {54, 26}});
  for (int x = 12; x < 48; ++x) EXPECT_EQ(dc.GetAlpha(x, 12), 0) << x;
}

TEST(CairoDCTest, PathsClipAndCurvesDrawCounterClockwiseArcs) {
  TCairoDC dc(40, 40);
  // A triangle clip: the lower-left half of the square.
  dc.SelectClipPath(std::make_shared<TPath>(TPath().MoveTo(0, 0).LineTo(40, 40).LineTo(0, 40).Close()));
  dc.State().Brush.Color = clRed;
  dc.FillRect({0, 0, 40, 40});
  EXPECT_EQ(dc.GetPixel(5, 30), clRed);
  EXPECT_EQ(dc.GetPixel(30, 5), clWhite);
  dc.SelectClipPath(nullptr);
  // The pie from the right (0 degrees) to the top (90 degrees) fills the top-right quarter.
  dc.State().Brush.Color = RGB(0, 0, 255);
  dc.State().Pen.Style = TPenStyle::psClear;
  dc.Pie({0, 0, 40, 40}, {40, 20}, {20, 0});
  EXPECT_EQ(dc.GetPixel(28, 12), RGB(0, 0, 255));
  EXPECT_NE(dc.GetPixel(12, 28), RGB(0, 0, 255));
  EXPECT_NE(dc.GetPixel(12, 12), RGB(0, 0, 255));
}

TEST(RecordingDCTest, PathBracketCollectsFiguresUntilUsed) {
  TRecordingDC dc;
  dc.BeginPath();
  dc.MoveTo(0, 0);
  dc.LineTo(10, 0);
  dc.PolyBezierTo({{10, 5}, {5, 10}, {0, 10}});
  dc.CloseFigure();
  dc.EndPath();
  EXPECT_TRUE(dc.Calls().empty());
  dc.StrokeAndFillPathBracket();
  dc.FillPathBracket();  // the path is used once
  ASSERT_EQ(dc.Calls().size(), 1u);
  EXPECT_EQ(dc.Calls()[0].substr(0, 54), "DrawPath M 0,0 L 10,0 C 10,5 5,10 0,10 Z fill stroke b");
  EXPECT_EQ(dc.State().PenPos, (TPoint{0, 10}));
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

TEST(RecordingDCTest, ArcsInsideAPathBracketAddTheirSegments) {
  // The quarter from the right (0 degrees) to the top (90 degrees) of a
  // circle of radius 20 around (20, 20): one Bezier quarter, its control
  // points 20 x 4/3 tan(22.5 degrees) = 11.0457 from the ends.
  const std::string quarter = "M 40,20 C 40,8.95431 31.0457,0 20,0";
  struct Case {
    void (TDeviceContext::*Draw)(const TRect&, TPoint, TPoint);
    std::string Path;
  } cases[] = {
      {&TDeviceContext::Arc, quarter},
      {&TDeviceContext::Chord, quarter + " Z"},
      {&TDeviceContext::Pie, quarter + " L 20,20 Z"},
  };
  for (const Case& c : cases) {
    TRecordingDC dc;
    dc.BeginPath();
    (dc.*c.Draw)({0, 0, 40, 40}, {40, 20}, {20, 0});
    dc.EndPath();
    EXPECT_TRUE(dc.Calls().empty()) << c.Path;
    dc.FillPathBracket();
    ASSERT_EQ(dc.Calls().size(), 1u) << c.Path;
    EXPECT_EQ(dc.Calls()[0].rfind("DrawPath " + c.Path + " fill b", 0), 0u) << dc.Calls()[0];
    // Outside a bracket the call is drawn (recorded) as it is.
    dc.ClearCalls();
    (dc.*c.Draw)({0, 0, 40, 40}, {40, 20}, {20, 0});
    ASSERT_EQ(dc.Calls().size(), 1u);
    EXPECT_EQ(dc.Calls()[0].find("DrawPath"), std::string::npos) << dc.Calls()[0];
  }
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

TEST(ImageListTest, AddMaskedLeavesTheMaskColourSeeThrough) {
  // A fuchsia picture with a blue square: drawn on red, the red shows
  // wherever the picture was fuchsia; an unmasked copy covers it all.
  TCairoDC picture(4, 4);
  picture.State().Brush.Color = RGB(255, 0, 255);
  picture.FillRect({0, 0, 4, 4});
  picture.State().Brush.Color = RGB(0, 0, 255);
  picture.FillRect({1, 1, 3, 3});
  TCustomImageList images;
  images.SetSize(4, 4);
  EXPECT_EQ(images.AddMasked(picture, {0, 0, 4, 4}, RGB(255, 0, 255)), 0);
  images.Add(picture, {0, 0, 4, 4});
  for (int index : {0, 1}) {
    TCairoDC target(4, 4);
    target.State().Brush.Color = clRed;
    target.FillRect({0, 0, 4, 4});
    images.Draw(target, 0, 0, index);
    EXPECT_EQ(target.GetPixel(0, 0), index == 0 ? clRed : RGB(255, 0, 255)) << index;
    EXPECT_EQ(target.GetPixel(3, 2), index == 0 ? clRed : RGB(255, 0, 255)) << index;
    EXPECT_EQ(target.GetPixel(1, 1), RGB(0, 0, 255)) << index;
  }
}

}  // namespace
}  // namespace kuv
