/*
 * Checks how logical coordinates become surface coordinates under the mapping modes, and that
 * drawing, clipping and pixel access go through the same mapping. The recording context shows the
 * mapped numbers, while the cairo context shows the pixels they end up as. Most tests share
 * MapPageAt96, under which x becomes x * 96 / 600 + 10 and y becomes y * 96 / 600 + 20. Pixels are
 * then checked in surface coordinates through TSurfaceScope.
 */
#include <gtest/gtest.h>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

constexpr TColor kOutlineBlue = RGB(0, 0, 255), kPixelGreen = RGB(0, 128, 0);

// A page of 600 logical units per inch shown at 96 pixels per inch, its
// corner at (10, 20) on the surface.
void MapPageAt96(TDeviceContext& dc) {
  // The mode comes first, as text mode ignores extents. With the values below, (600, 300) lands on
  // (96 + 10, 48 + 20) = (106, 68).
  dc.SetMapMode(MM_ANISOTROPIC);
  ASSERT_TRUE(dc.SetWindowExtEx(600, 600));
  ASSERT_TRUE(dc.SetViewportExtEx(96, 96));
  dc.SetViewportOrgEx(10, 20);
}

TColor SurfacePixel(TCairoDC& dc, int x, int y) {
  // GetPixel maps its point like the drawing calls; within this scope x and y are surface pixels.
  TSurfaceScope surface(dc);
  return dc.GetPixel(x, y);
}

TEST(MappingMode, MapsPointsAndRectanglesByExtentsAndOrigins) {
  struct TCase {
    const char* what;
    void (*set)(TDeviceContext&);
    TPoint logical, surface;
  };
  const TCase cases[] = {
      {"text mode", [](TDeviceContext&) {}, {5, 7}, {5, 7}},
      {"page at 96", [](TDeviceContext& dc) { MapPageAt96(dc); }, {600, 300}, {106, 68}},
      {"window origin",
       [](TDeviceContext& dc) {
         MapPageAt96(dc);
         // The window origin is taken off before scaling, so logical (600, 0) falls exactly on the
         // viewport origin (10, 20).
         dc.SetWindowOrgEx(600, 0);
       },
       {600, 0}, {10, 20}},
      {"low metric: 254 units an inch, y upwards", [](TDeviceContext& dc) { dc.SetMapMode(MM_LOMETRIC); },
       {254, 254}, {96, -96}},
      {"twips", [](TDeviceContext& dc) { dc.SetMapMode(MM_TWIPS); }, {1440, -720}, {96, 48}},
      {"isotropic keeps the smaller scale",
       [](TDeviceContext& dc) {
         dc.SetMapMode(MM_ISOTROPIC);
         dc.SetWindowExtEx(100, 100);
         // The scales would be 2 across and -0.5 down. The smaller size, 0.5, serves both axes and
         // each keeps its sign, so (100, 100) gives (50, -50).
         dc.SetViewportExtEx(200, -50);
       },
       {100, 100}, {50, -50}},
  };
  for (const TCase& c : cases) {
    TRecordingDC dc;
    c.set(dc);
    EXPECT_EQ(dc.ToSurface(c.logical), c.surface) << c.what;
  }
}

TEST(MappingMode, ExtentsFollowTheModeAndTheStateStack) {
  TRecordingDC dc;
  EXPECT_TRUE(dc.SetWindowExtEx(10, 10));  // ignored in text mode
  EXPECT_FALSE(dc.State().Mapping.Scaled());
  dc.SetMapMode(MM_ANISOTROPIC);
  // A zero extent is refused, as it would leave no scale to divide by.
  EXPECT_FALSE(dc.SetWindowExtEx(0, 5));
  // The saved state is anisotropic with unit extents, so RestoreDC must bring back an unscaled
  // mapping.
  dc.SaveDC();
  MapPageAt96(dc);
  EXPECT_TRUE(dc.State().Mapping.Scaled());
  dc.RestoreDC();
  EXPECT_FALSE(dc.State().Mapping.Scaled());
  dc.SetMapMode(MM_HIMETRIC);
  dc.SetMapMode(MM_TEXT);
  EXPECT_EQ(dc.State().Mapping.WindowExt, (TPoint{1, 1})) << "text mode brings the unit extents back";
}

TEST(MappingMode, BothBackEndsDrawInLogicalUnits) {
  TRecordingDC recording;
  MapPageAt96(recording);
  recording.Rectangle({0, 0, 600, 1200});
  recording.IntersectClipRect({0, 0, 300, 300});
  // rfind from position 0 tests the start of the call's text only. The bottom edge is 1200 * 96 /
  // 600 + 20 = 212.
  EXPECT_EQ(recording.Calls().at(0).rfind("Rectangle 10,20,106,212", 0), 0u) << recording.Calls()[0];
  // The clip is kept in surface units: 300 logical units are 48 pixels, added to the corner (10,
  // 20).
  EXPECT_EQ(recording.State().Clip, (TRect{10, 20, 58, 68}));

  TCairoDC cairo(200, 250);
  MapPageAt96(cairo);
  cairo.State().Brush = {clRed, false};
  cairo.State().Pen.Color = kOutlineBlue;
  cairo.Rectangle({0, 0, 600, 1200});
  cairo.SetPixel(900, 0, kPixelGreen);
  EXPECT_EQ(SurfacePixel(cairo, 10, 20), kOutlineBlue) << "the outline is one surface pixel inside the bounds";
  // Right and bottom are exclusive: the bounds end at 106 and 212, so the last outlined pixel is
  // (105, 211).
  EXPECT_EQ(SurfacePixel(cairo, 105, 211), kOutlineBlue);
  EXPECT_EQ(SurfacePixel(cairo, 11, 21), clRed);
  EXPECT_EQ(SurfacePixel(cairo, 104, 210), clRed);
  EXPECT_EQ(SurfacePixel(cairo, 106, 100), clWhite);
  EXPECT_EQ(SurfacePixel(cairo, 154, 20), kPixelGreen) << "(900, 0) is 144 pixels right of the corner";
  EXPECT_EQ(cairo.GetPixel(900, 0), kPixelGreen) << "reading maps too";
}

TEST(MappingMode, TextAndPathsScaleWithTheMapping) {
  // Answers the distance from the first to the last row with ink, or 0 when nothing was drawn,
  // which the check for more than 15 catches.
  auto inkHeight = [](bool mapped) {
    TCairoDC dc(300, 100);
    dc.State().BkMode = TBkMode::bmTransparent;
    dc.State().Font.Name = "DejaVu Sans";
    dc.State().Font.Points = 20;
    if (mapped) {
      // At 600 pixels per inch the font is 6.25 times as large in logical units, and the extents
      // shrink it by the same factor.
      dc.State().Font.PixelsPerInch = 600;
      dc.SetMapMode(MM_ANISOTROPIC);
      dc.SetWindowExtEx(600, 600);
      dc.SetViewportExtEx(96, 96);
      dc.ExtTextOut(0, 0, nullptr, "Hg", nullptr);
    } else {
      dc.ExtTextOut(0, 0, nullptr, "Hg", nullptr);
    }
    TSurfaceScope surface(dc);
    int top = -1, bottom = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 300; ++x)
        if (dc.GetPixel(x, y) != clWhite) {
          if (top < 0) top = y;
          bottom = y;
        }
    return bottom - top;
  };
  int plain = inkHeight(false), mapped = inkHeight(true);
  EXPECT_GT(plain, 15);
  EXPECT_NEAR(mapped, plain, 2) << "a 600 ppi font shown at 96 ppi is the size of a 96 ppi one";

  TCairoDC dc(100, 100);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExtEx(10, 10);
  dc.SetViewportExtEx(100, 100);
  dc.State().Brush = {clBlack, false};
  // Without an outline only the fill leaves ink, so the edges checked are those of the path.
  dc.State().Pen.Style = TPenStyle::psClear;
  // One unit is 10 pixels here, so the square covers 20 to 80: 25 and 75 lie inside, 85 outside.
  TPath square;
  square.MoveTo(2, 2).LineTo(8, 2).LineTo(8, 8).LineTo(2, 8).Close();
  dc.DrawPath(square, true, false);
  TSurfaceScope surface(dc);
  EXPECT_EQ(dc.GetPixel(25, 25), clBlack);
  EXPECT_EQ(dc.GetPixel(75, 75), clBlack);
  EXPECT_EQ(dc.GetPixel(85, 50), clWhite);
}

}  // namespace
}  // namespace kuv
