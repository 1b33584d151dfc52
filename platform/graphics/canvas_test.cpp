/*
 * Checks the canvas and the drawing contexts under it in two ways. A recording context lists the
 * calls that arrive, with the pen, brush and font selected at that moment. A cairo context draws
 * real pixels, which are compared one by one or as a small character map made by Shape. The later
 * tests also call the context directly, for blending and paths that the canvas does not wrap.
 */
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

// Which pixels are not white: '#' black, 'o' another colour.
std::string Shape(TCairoDC& dc) {
  // Each row adds Width() characters and a line break, so pixel (x, y) is at y * (Width() + 1) +
  // x.
  std::string out;
  for (int y = 0; y < dc.Height(); ++y) {
    for (int x = 0; x < dc.Width(); ++x) {
      TColor c = dc.GetPixel(x, y);
      out += c == clWhite ? '.' : c == clBlack ? '#' : 'o';
    }
    out += '\n';
  }
  return out;
}

TEST(CanvasTest, SelectsItsObjectsIntoTheContext) {
  TRecordingDC dc;
  TCanvas canvas(&dc);
  canvas.Brush.Color = clBlack;
  canvas.Pen.Style = TPenStyle::psDot;
  canvas.Polygon({{0, 0}, {4, 0}, {2, 3}});
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Ellipse({1, 2, 5, 6});
  canvas.RoundRect({0, 0, 8, 8}, 4, 4);
  // The expected record shows this as 16711680, which is 255 * 65536: blue sits in the third byte
  // of a TColor and red in the lowest.
  canvas.Font.Color = RGB(0, 0, 255);
  canvas.TextOut(3, 4, "hi");
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{
                            "Polygon 0,0 4,0 2,3 brush=0 pen=0,1,dot",
                            "Ellipse 1,2,5,6 brush=clear pen=0,1,dot",
                            "RoundRect 0,0,8,8 4,4 brush=clear pen=0,1,dot",
                            "TextOut 3,4 \"hi\" color=16711680 font=DejaVu Sans,8",
                        }));
  EXPECT_EQ(dc.State().BkMode, TBkMode::bmTransparent);  // a clear brush draws text transparently
  // The text starts at x 3 and the recording context measures "hi" as 12 wide, so the pen ends at
  // 15 on the same y.
  EXPECT_EQ(canvas.PenPos(), (TPoint{15, 4}));
  TCanvas detached;
  EXPECT_THROW(detached.FillRect({0, 0, 1, 1}), Exception);
}

TEST(CanvasTest, AliasedShapesKeepInsideTheirBounds) {
  TCairoDC dc(9, 7);
  TCanvas canvas(&dc);
  canvas.Brush.Color = RGB(0, 0, 255);
  // The rect equals the surface, so an outline reaching past its bounds would lose pixels at the
  // edges of the map.
  canvas.Ellipse({0, 0, 9, 7});
  EXPECT_EQ(Shape(dc),
            "..#####..\n"
            ".##ooo##.\n"
            "#ooooooo#\n"
            "#ooooooo#\n"
            "#ooooooo#\n"
            ".##ooo##.\n"
            "..#####..\n");
  TCairoDC poly(6, 5);
  TCanvas polygon(&poly);
  polygon.Brush.Color = RGB(0, 0, 255);
  // Without a pen only the fill shows. Points at x 6 and y 5 fill up to column 5 and row 4, and
  // the slot from y 2 to 3 opens row 2 alone.
  polygon.Pen.Style = TPenStyle::psClear;
  polygon.Polygon({{0, 0}, {6, 0}, {6, 5}, {0, 5}, {0, 2}, {4, 2}, {4, 3}, {0, 3}});  // a slot cut in from the left
  EXPECT_EQ(Shape(poly),
            "oooooo\n"
            "oooooo\n"
            "....oo\n"
            "oooooo\n"
            "oooooo\n");
  TCairoDC round(8, 6);
  TCanvas rounded(&round);
  rounded.Brush.Style = TBrushStyle::bsClear;
  rounded.RoundRect({0, 0, 8, 6}, 4, 4);
  std::string shape = Shape(round);
  EXPECT_EQ(shape[0], '.');                 // a rounded corner
  EXPECT_EQ(shape[3], '#');                 // the top edge
  // A row of the map is 8 pixels and a line break, so this is pixel (3, 2).
  EXPECT_EQ(shape[2 * 9 + 3], '.');         // inside, no brush
  EXPECT_EQ(shape.find('o'), std::string::npos);
}

TEST(CanvasTest, StretchAndAlphaBlend) {
  TCairoDC source(2, 1);
  source.SetPixel(0, 0, clBlack);
  source.SetPixel(1, 0, RGB(0, 0, 255));
  TCairoDC dc(4, 2);
  // Doubling both sides turns each source pixel into a 2 by 2 block of one colour, with no mixing
  // at the border between them.
  TCanvas(&dc).CopyRect({0, 0, 4, 2}, source, {0, 0, 2, 1});
  EXPECT_EQ(Shape(dc), "##oo\n##oo\n");

  TCairoDC layer(1, 1, true);  // transparent: only what is drawn shows
  EXPECT_EQ(layer.GetAlpha(0, 0), 0);
  TCairoDC target(3, 1);
  target.State().Brush.Color = clBlack;
  target.FillRect({0, 0, 3, 1});
  // The constant alpha is full, yet the black below stays, because the layer's own pixel has alpha
  // 0.
  target.AlphaBlend(layer, {0, 0, 1, 1}, {0, 0, 1, 1}, 255);
  EXPECT_EQ(target.GetPixel(0, 0), clBlack);
  target.AlphaBlend(source, {1, 0, 2, 1}, {1, 0, 3, 1}, 128);  // half the blue over black
  EXPECT_EQ(target.GetPixel(1, 0), RGB(0, 0, 128));
  EXPECT_EQ(target.GetPixel(2, 0), RGB(0, 0, 128));
}

TEST(CanvasTest, PathsAreAntiAliasedWithAlphaAndGradients) {
  TCairoDC dc(21, 21);
  dc.FillPath(TPath().Circle(10.5, 10.5, 8), {clBlack});
  EXPECT_EQ(dc.GetPixel(10, 10), clBlack);
  EXPECT_EQ(dc.GetPixel(0, 0), clWhite);
  int partial = 0;  // the edge is smoothed: grey pixels between black and white
  // Row 10 runs through the centre, where the circle spans x 2.5 to 18.5: pixels 2 and 18 are
  // about half covered, which gives the two grey ones.
  for (int x = 0; x < 21; ++x) {
    TColor c = dc.GetPixel(x, 10);
    partial += c != clBlack && c != clWhite;
  }
  EXPECT_GE(partial, 2);

  TCairoDC band(10, 1);
  // Black fades out along x from 0 to 10 over white. At the centre of pixel 0 about 5% of the way
  // is done, a red of some 13; at pixel 9 about 95%, some 242.
  TPathBrush fade{clBlack, 255, true, clBlack, 0, 0, 0, 10, 0};
  band.FillPath(TPath().MoveTo(0, 0).LineTo(10, 0).LineTo(10, 1).LineTo(0, 1).Close(), fade);
  EXPECT_LT(GetRValue(band.GetPixel(0, 0)), 20);
  EXPECT_GT(GetRValue(band.GetPixel(9, 0)), 230);
  TCairoDC half(1, 1);
  half.FillPath(TPath().MoveTo(0, 0).LineTo(1, 0).LineTo(1, 1).LineTo(0, 1).Close(), {clBlack, 128});
  // Black at 128 of 255 leaves 127 of 255 of the white.
  EXPECT_EQ(half.GetPixel(0, 0), RGB(127, 127, 127));

  // A quarter arc counter-clockwise from the x axis lies above and right of the centre.
  TCairoDC arc(21, 21);
  arc.StrokePath(TPath().Arc(10, 10, 8, 0, 90), clBlack, 255, 2);
  EXPECT_NE(arc.GetPixel(15, 4), clWhite);
  // This pixel is also about 8 from the centre, so it would be inked if the arc turned the other
  // way.
  EXPECT_EQ(arc.GetPixel(15, 16), clWhite);

  TRecordingDC calls;
  // The origin is added to the recorded coordinates: the centre 2,3 becomes 3,4 and the text's 0,0
  // becomes 1,1.
  calls.State().Origin = {1, 1};
  calls.FillPath(TPath().Circle(2, 3, 1.5).Text(0, 0, "A"), {clBlack, 128});
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"FillPath A 3,4 r=1.5 0+360 Z T 1,1 \"A\" brush=0,128"}));
  TCairoDC outline(20, 20);
  outline.State().Font.Points = 12;
  outline.FillPath(TPath().Text(2, 0, "I"), {clBlack});
  bool inked = false;
  // Ink anywhere in columns 4 and 5 is enough, so the test does not depend on the exact shape of
  // the letter.
  for (int y = 0; y < 20; ++y) inked = inked || outline.GetPixel(4, y) != clWhite || outline.GetPixel(5, y) != clWhite;
  EXPECT_TRUE(inked);
  EXPECT_GT(outline.TextAscent(), 8);
}

}  // namespace
}  // namespace kuv
