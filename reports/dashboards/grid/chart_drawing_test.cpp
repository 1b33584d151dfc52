// The chart pieces of the grid content, worked out by hand: least squares
// and the trend colours, the bullet geometry and its status dot, the
// sparkline's scale, the bars of modes 1 and 2 and their colours, the point
// registry, the legend's value entries, the first row level with ranges and
// the title strip's tiles.
#include <stdexcept>

#include <gtest/gtest.h>

#include "client/ui/draw_helpers.h"
#include "platform/core/exception.h"
#include "platform/graphics/recording_dc.h"
#include "reports/dashboards/grid/chart_palette.h"
#include "reports/dashboards/grid/chart_ranges.h"
#include "reports/dashboards/grid/content_charts.h"
#include "reports/dashboards/grid/data_point_chunks.h"
#include "reports/dashboards/grid/data_points.h"
#include "reports/dashboards/grid/detail_area.h"
#include "reports/dashboards/grid/graph_drawing.h"
#include "reports/dashboards/grid/title_strip.h"

namespace kuv {
namespace {

std::vector<std::string> CallsStartingWith(const TRecordingDC& dc, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& call : dc.Calls())
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  return found;
}

TEST(ChartDrawing, LeastSquaresFitsALineAndRaisesItsTwoErrors) {
  const TLine line = LeastSquares({0, 1, 2, 3}, {1, 3, 5, 7});
  EXPECT_DOUBLE_EQ(line.Slope, 2);
  EXPECT_DOUBLE_EQ(line.Intercept, 1);
  try {
    LeastSquares({0, 1}, {1});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "LeastSquares() Error - Input X & Y arrays must be of the same length");
  }
  try {
    LeastSquares({2, 2}, {1, 5});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "LeastSquares() Error - X Values cannot all be the same");
  }
}

TEST(ChartDrawing, TrendColoursBlendByTheAngle) {
  const TColor green = RGB(52, 203, 139), grey = RGB(168, 167, 167), red = RGB(193, 68, 62);
  EXPECT_EQ(TrendColour(0), grey);
  EXPECT_EQ(TrendColour(2), BlendColors(green, grey, 90 - 63));  // atan 2: 63.4 degrees
  EXPECT_EQ(TrendColour(-2), BlendColors(grey, red, 63));
  EXPECT_EQ(TrendColour(1e9), BlendColors(green, grey, 1));  // trunc(89.99...) = 89
}

TEST(ChartDrawing, BulletStatusDotRunsFromRedAt80PercentToGreenAt100) {
  const TColor red = RGB(193, 68, 62), green = RGB(52, 203, 139);
  const struct {
    double Actual, Target;
    TColor Colour;
  } cases[] = {{50, 100, red}, {80, 100, red}, {90, 100, BlendColors(red, green, 50)}, {100, 100, green},
               {150, 100, green}, {0.5, 0, red}};  // a target below 1 counts as 1: 50 %
  for (const auto& c : cases) EXPECT_EQ(BulletStatusColour(c.Actual, c.Target), c.Colour) << c.Actual << "/" << c.Target;
}

TEST(ChartDrawing, BulletPositionsSubtractTheMinimum) {
  const TRect area{10, 0, 110, 20};
  const double minimum = 50, maximum = 150;
  const TBulletScale column = BulletScale(area, 120, 80, &minimum, &maximum);
  EXPECT_EQ(column.Position(100), 60);  // half way; adding the minimum would put it at 160
  EXPECT_EQ(column.Position(50), 10);
  const double none = -1;
  const TBulletScale own = BulletScale(area, 120, 80, &none, &none);  // -1 to -1: the bullet's own values
  EXPECT_EQ(own.Position(120), 110);
  EXPECT_EQ(own.Position(60), 60);
}

TEST(ChartDrawing, BulletWithoutTargetShowsBackgroundAndActualBarOnly) {
  TRecordingDC dc;
  const TRect area{0, 0, 100, 20};
  DrawBullet(dc, area, {}, 0, 50, BulletScale(area, 0, 50, nullptr, nullptr));
  const std::vector<std::string> fills = CallsStartingWith(dc, "FillPath");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0], "FillPath M 0,0 L 100,0 L 100,20 L 0,20 Z brush=" + std::to_string(RGB(221, 221, 221)) + ",190");
  // From p(0) to p(50) = 100, four pixels shorter at top and bottom. No
  // target marker: p(0) is the area's left edge, 0.
  EXPECT_EQ(fills[1], "FillPath M 0,4 L 100,4 L 100,16 L 0,16 Z brush=0,255");
}

TEST(ChartDrawing, BulletTargetBeyondTheScaleKeepsItsMarkerInside) {
  TRecordingDC dc;
  const TRect area{10, 0, 110, 20};
  const double minimum = 0, maximum = 100;
  DrawBullet(dc, area, {}, 300, 50, BulletScale(area, 300, 50, &minimum, &maximum));
  const std::vector<std::string> fills = CallsStartingWith(dc, "FillPath");
  ASSERT_EQ(fills.size(), 5u);  // background, two bands, marker, actual
  EXPECT_EQ(fills[3], "FillPath M 108,0 L 110,0 L 110,20 L 108,20 Z brush=0,255");
  // An actual beyond the scale stops at the right edge too.
  TRecordingDC far;
  DrawBullet(far, area, {}, 0, 500, BulletScale(area, 0, 500, &minimum, &maximum));
  EXPECT_EQ(CallsStartingWith(far, "FillPath").back(), "FillPath M 10,4 L 110,4 L 110,16 L 10,16 Z brush=0,255");
}

TEST(ChartDrawing, SparklineScaleAlwaysHoldsZero) {
  const TRect area{0, 0, 40, 100};
  TRecordingDC few;
  DrawSparkline(few, area, {5.0}, 1);
  EXPECT_TRUE(few.Calls().empty());
  // All positive: the baseline lies at the bottom.
  TRecordingDC positive;
  DrawSparkline(positive, area, {10.0, 5.0}, 1);
  const std::vector<std::string> strokes = CallsStartingWith(positive, "StrokePath");
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0], "StrokePath M 0,100 L 39,100 pen=" + std::to_string(PaletteColor(0)) + ",255,1");
  // A negative value draws its bar down from the baseline (y 50 of 10 to -10) in red.
  TRecordingDC negative;
  DrawSparkline(negative, area, {10.0, -10.0, std::nullopt}, 1);
  const std::vector<std::string> bars = CallsStartingWith(negative, "FillPath");
  ASSERT_EQ(bars.size(), 2u);  // the empty value leaves its slot empty
  EXPECT_EQ(bars[0], "FillPath M 0,0 L 13.3333,0 L 13.3333,50 L 0,50 Z brush=" + std::to_string(PaletteColor(0)) + ",255");
  EXPECT_EQ(bars[1], "FillPath M 13.3333,50 L 26.6667,50 L 26.6667,100 L 13.3333,100 Z brush=" + std::to_string(clRed) + ",255");
}

TEST(ChartDrawing, GraphAreaCutsTheIndicatorSquare) {
  const TGraphArea plain = GraphArea({0, 0, 100, 40}, false, 21);
  EXPECT_EQ(plain.Chart, (TRect{3, 3, 95, 37}));
  const TGraphArea square = GraphArea({0, 0, 100, 40}, true, 21);  // round(0.8 x 21) = 17
  EXPECT_EQ(square.Indicator, (TRect{78, 11, 95, 28}));
  EXPECT_EQ(square.Chart, (TRect{3, 11, 75, 28}));
}

TEST(ContentCharts, BarsNarrowToTheSizeFactorAndScalesSpanAtLeastOne) {
  const TRect slot{0, 0, 42, 100};
  EXPECT_EQ(ColumnBarRect(slot, 20, 80, 1), (TRect{2, 20, 40, 80}));
  EXPECT_EQ(ColumnBarRect(slot, 80, 20, 0.5), (TRect{11, 20, 31, 80}));  // w = 37: inset round(9.25) = 9
  EXPECT_EQ(HorizontalBarRect({0, 0, 100, 24}, 50, 10, 1), (TRect{12, 2, 48, 22}));
  EXPECT_EQ(HorizontalBarRect({0, 0, 100, 24}, 10, 50, 0.5), (TRect{12, 7, 48, 17}));
  TValueScale small(TAxisRange{0, 0.5, ""});
  EXPECT_EQ(small.Range(), 1);
  EXPECT_EQ(small.Y(0, {0, 0, 10, 100}), 50);
  TValueScale wide(TAxisRange{-50, 150, ""});
  EXPECT_EQ(wide.Y(0, {0, 0, 10, 100}), 75);
  EXPECT_EQ(wide.X(0, {0, 0, 200, 10}), 50);
}

TEST(ContentCharts, ColoursFadeBlendAndLabelsContrast) {
  const TColor c = RGB(50, 100, 150);
  EXPECT_EQ(FadedColour(c, 10, 0, 10), c);
  EXPECT_EQ(FadedColour(c, 0, 0, 10), RGB(250, 250, 250));
  EXPECT_EQ(FadedColour(c, 5, 0, 10), RGB(150, 175, 200));
  EXPECT_EQ(FadedColour(c, 3, 4, 4), c);
  EXPECT_EQ(NegativeBarColour(c), BlendColors(c, clRed, 25));
  EXPECT_EQ(LabelColour(RGB(40, 40, 40), true), clWhite);
  EXPECT_EQ(LabelColour(RGB(40, 40, 40), false), RGB(124, 124, 124));
  EXPECT_EQ(LabelColour(RGB(220, 210, 200), true), RGB(124, 124, 124));
}

TEST(DataPoints, KeysKeepTheFourNumbersApartAndPointsRegisterOnce) {
  EXPECT_EQ(TDataPoints::KeyOf({1, 23, 4, 5}), "1,23,4,5");
  EXPECT_NE(TDataPoints::KeyOf({1, 23, 4, 5}), TDataPoints::KeyOf({12, 3, 4, 5}));
  TDataPoints points;
  TBlockValues block{{"UF", "VALOR"}, {{Variant("SP"), Variant("RJ")}, {Variant(1.0), Variant(2.0)}}};
  points.Add({1, 23, 4, 5}, block.Names, 1, block);
  points.Add({12, 3, 4, 5}, block.Names, 0, block);
  EXPECT_EQ(points.Count(), 2);
  EXPECT_TRUE(points.Contains({12, 3, 4, 5}));
  EXPECT_EQ(points.Items(0).Values, (std::vector<std::string>{"RJ", "2"}));  // no cube: every field
  points.Add({1, 23, 4, 5}, block.Names, 0, block);
  EXPECT_EQ(points.Count(), 2);
  points.Clear();
  EXPECT_EQ(points.Count(), 0);
}

TEST(DataPoints, GrowsPastTenThousandAndSelectsWhatTheBandMeets) {
  TDataPoints points;
  const TBlockValues none;
  for (int i = 0; i < 10001; ++i) points.Add({i * 10, 0, i * 10 + 6, 6}, {}, 0, none);
  EXPECT_EQ(points.Count(), 10001);
  points.SelectionRect = {15, 0, 35, 3};  // meets the points at 10, 20 and 30
  points.SelectInRect();
  EXPECT_EQ(points.SelectedCount, 3);
  points.SelectionRect = {35, 3, 15, 0};  // dragged towards the upper left: empty
  points.SelectInRect();
  EXPECT_EQ(points.SelectedCount, 0);
}

TEST(DataPoints, FindEveryPointAgainAfterTheIndexGrewAndAfterClear) {
  TDataPoints points;
  const TBlockValues none;
  // A grid of rectangles twice past the first growth of the index, with
  // neighbours that differ in one number only.
  const auto rect = [](int i) { return TRect{i % 300, i / 300, i % 300 + 1, i / 300 + 1}; };
  for (int i = 0; i < 40000; ++i) points.Add(rect(i), {}, 0, none);
  for (int i = 0; i < 40000; i += 997) {
    points.Items(i).Value = i;
    EXPECT_EQ(&points.Add(rect(i), {}, 0, none), &points.Items(i));  // the same point, registered anew
    EXPECT_EQ(points.Items(i).Value, 0);
  }
  EXPECT_EQ(points.Count(), 40000);
  EXPECT_FALSE(points.Contains({0, 0, 2, 1}));
  TDataPointItem& written = points.Items(0);
  written.Selected = true;
  written.Colour = clRed;
  written.Caption = "Valor";
  written.Format = "0.00";
  points.Clear();
  EXPECT_FALSE(points.Contains(rect(5)));
  // The cleared registry writes its new points over the old ones: nothing of them shows.
  const TBlockValues block{{"UF"}, {{Variant("SP")}}};
  TDataPointItem& again = points.Add(rect(5), {"UF"}, 0, block);
  EXPECT_EQ(&again, &written);
  EXPECT_EQ(again.Rect, rect(5));
  EXPECT_FALSE(again.Selected);
  EXPECT_EQ(again.Colour, TColor(0));
  EXPECT_EQ(again.Caption + again.Format, "");
  EXPECT_EQ(again.FieldNames, std::vector<std::string>{"UF"});
  EXPECT_EQ(again.Values, std::vector<std::string>{"SP"});
  EXPECT_EQ(points.Count(), 1);
  EXPECT_TRUE(points.Contains(rect(5)));
  EXPECT_FALSE(points.Contains(rect(0)));
  EXPECT_THROW(points.Items(1), std::out_of_range);
}

TEST(DataPointChunks, AFreedRegistryLeavesItsPointsToTheNextOneUpToTheBound) {
  // The store is the process's: what other tests left in it goes first.
  while (TDataPointChunks::KeptCount() > 0) TDataPointChunks::Take();
  const TBlockValues block{{"UF"}, {{Variant("SP")}}};
  const TDataPointItem* freed = nullptr;
  {
    TDataPoints points;
    TDataPointItem& item = points.Add({0, 0, 6, 6}, {"UF"}, 0, block);
    item.Caption = "Valor";
    freed = &item;
  }
  EXPECT_EQ(TDataPointChunks::KeptCount(), 1u);
  TDataPoints next;
  const TBlockValues other{{"UF"}, {{Variant("RJ")}}};
  TDataPointItem& again = next.Add({10, 10, 16, 16}, {"UF"}, 0, other);
  EXPECT_EQ(&again, freed);  // the freed registry's memory, already touched
  EXPECT_EQ(again.Values, std::vector<std::string>{"RJ"});
  EXPECT_EQ(again.Caption, "");
  EXPECT_EQ(next.Count(), 1);

  std::vector<TDataPointChunks::Chunk> many;
  for (size_t i = 0; i < TDataPointChunks::kKeptChunks + 2; ++i) many.push_back(TDataPointChunks::Take());
  TDataPointChunks::Give(many);
  EXPECT_TRUE(many.empty());
  EXPECT_EQ(TDataPointChunks::KeptCount(), TDataPointChunks::kKeptChunks);
}

TEST(DetailValues, SortEmptyFirstAndKeepRangesOfNumbersOnly) {
  TCubeGridDetailArea area(nullptr, 2, true);
  area.AddValue({Variant("B")}, Variant(5.0));
  area.AddValue({Variant("A")}, Variant(-3.0));
  area.AddValue({Variant()}, Variant("text"));
  area.AddValue({Variant("B")}, Variant(9.0));
  area.AddValue({Variant("C")}, Variant());
  ASSERT_EQ(area.ValueCount(), 4);
  EXPECT_TRUE(area.GetValue(0).Key[0].IsEmpty());
  EXPECT_EQ(area.GetValue(1).Key[0].ToString(), "A");
  EXPECT_EQ(area.GetValue(2).Key[0].ToString(), "B");
  // A new entry takes the palette colour of the count before it.
  EXPECT_EQ(area.GetValue(2).Colour, PaletteColor(0));
  EXPECT_EQ(area.GetValue(1).Colour, PaletteColor(1));
  EXPECT_EQ(area.GetValue(2).Maximum, 9);
  EXPECT_EQ(area.GetValue(1).Minimum, -3);
  for (int i : {0, 3}) {
    EXPECT_EQ(area.GetValue(i).Minimum, 0);
    EXPECT_EQ(area.GetValue(i).Maximum, 0);
  }
  int index = -1;
  EXPECT_FALSE(area.FindValue({Variant("AB")}, index));
  EXPECT_EQ(index, 2);
}

TEST(ChartRanges, FirstRowLevel) {
  const struct {
    int32_t D;
    bool Subtotals, GrandTotal;
    int32_t First;
  } cases[] = {{0, true, true, 0}, {2, false, true, 2}, {2, true, true, 0}, {2, true, false, 1}, {3, false, false, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(FirstRowLevel(c.D, c.Subtotals, c.GrandTotal), c.First) << c.D << c.Subtotals << c.GrandTotal;
}

TEST(TitleStrip, TilesFillCellsOf250By120) {
  const std::vector<TRect> five = TitleTileRects({0, 0, 600, 300}, 5);
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five[0], (TRect{0, 0, 300, 120}));
  EXPECT_EQ(five[1], (TRect{300, 0, 600, 120}));
  EXPECT_EQ(five[2], (TRect{0, 120, 300, 240}));
  EXPECT_EQ(five[4], (TRect{0, 240, 300, 360}));
  const std::vector<TRect> one = TitleTileRects({0, 0, 400, 300}, 2);  // one column: each tile a new row
  EXPECT_EQ(one[1], (TRect{0, 120, 400, 240}));
  const std::vector<TRect> narrow = TitleTileRects({0, 0, 200, 300}, 2);  // narrower than a tile
  EXPECT_EQ(narrow[1], (TRect{0, 120, 200, 240}));
  EXPECT_TRUE(TitleTileRects({0, 0, 100, 100}, 2).empty());
}

TEST(TitleStrip, EaseRunsFromTheTopDownByTheHeight) {
  EXPECT_DOUBLE_EQ(TitleEase(0, 120), 1);
  EXPECT_DOUBLE_EQ(TitleEase(50, 120), 1 - 60);
  EXPECT_DOUBLE_EQ(TitleEase(100, 120), 1 - 120);
  EXPECT_DOUBLE_EQ(TitleEase(25, 120), 1 - 60 * 0.125);
}

}  // namespace
}  // namespace kuv
