#include "platform/charts/chart_painter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/charts/chart_data.h"
#include "platform/graphics/recording_dc.h"

namespace kuv::Charts {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr TColor kBlue = RGB(0, 178, 243);
constexpr TColor kGreen = RGB(0, 185, 119);

// The look the reports give their charts, set by hand: flat, no frame or
// walls, no grids, upright category labels, the legend below.
void FlatLook(TChart& chart) {
  chart.BevelOuter = TBevelCut::bvNone;
  chart.Frame.Visible = false;
  chart.View3DWalls = false;
  chart.Legend.Alignment = TLegendAlignment::laBottom;
  chart.Legend.SymbolSquared = true;
  chart.Legend.VertSpacing = 2;
  chart.Legend.FontSeriesColor = true;
  chart.Legend.Frame.Visible = false;
  chart.Legend.Shadow = {clGray, 0, 0, false};
  for (TChartAxis* axis : {&chart.LeftAxis, &chart.BottomAxis}) axis->Grid.Visible = false;
  chart.BottomAxis.Ticks.Visible = false;
  chart.BottomAxis.LabelsAngle = 90;
  chart.BottomAxis.LabelsMultiLine = true;
  chart.LeftAxis.Ticks.Visible = false;
  chart.LeftAxis.LabelsSeparation = 100;
  chart.SetColorPalette({kBlue, kGreen});
}

TChartSeries& AddBars(TChart& chart, const std::string& title, std::initializer_list<double> values,
                      TMultiBar multiBar = TMultiBar::mbSide) {
  auto series = std::make_unique<TBarSeries>();
  series->MultiBar = multiBar;
  series->BarPen.Visible = false;
  series->Title = title;
  const char* labels[] = {"A", "B", "C"};
  int k = 0;
  for (double value : values) {
    series->AddValue(k, value, labels[k]);
    ++k;
  }
  return chart.AddSeries(std::move(series));
}

std::vector<std::string> Drawn(const TChart& chart, const TRect& bounds) {
  TRecordingDC dc;
  DrawChart(chart, dc, bounds);
  return dc.Calls();
}

std::string Hex(TColor color) { return std::to_string(color); }

// 333 x 300 pixels: margins of 8; the title "Vendas" (13 high) and a gap of
// 4, then half a label line (6) for the top value's label, above the plot;
// the legend's row (13) and a gap of 4 below it, then the category band
// (the 6-pixel rotated "A"), its gap of 4 and the axis line. The plot is
// 31..264 high; the value labels "0" to "30" (12 wide) and their gap and
// axis line put its left at 25, so it is 300 wide: slots of 100, 70 of them
// for two bars of 35, starting 15 into the slot. Values map to
// y = 264 - v / 30 * 233 (labels 26 apart at least: steps of 5).
TEST(ChartPainter, ClusteredBarsStandWhereWorkedOutByHand) {
  TChart chart;
  FlatLook(chart);
  chart.Title.Text = "Vendas";
  AddBars(chart, "S1", {10, 20, 30});
  AddBars(chart, "S2", {6, 12, 24});
  const std::vector<std::string> calls = Drawn(chart, {0, 0, 333, 300});

  TRecordingDC measureDC;
  TCanvas canvas(&measureDC);
  const TChartLayout layout = MeasureChart(chart, canvas, {0, 0, 333, 300});
  EXPECT_EQ(layout.Plot, (TRect{25, 31, 325, 264}));
  EXPECT_EQ(layout.Title, (TRect{8, 8, 325, 21}));
  EXPECT_EQ(layout.Legend, (TRect{135, 279, 197, 292}));

  const std::string blue = " brush=" + Hex(kBlue), green = " brush=" + Hex(kGreen);
  for (const std::string& bar :
       {"FillRect 40,186,75,264" + blue, "FillRect 75,217,110,264" + green, "FillRect 140,109,175,264" + blue,
        "FillRect 175,171,210,264" + green, "FillRect 240,31,275,264" + blue, "FillRect 275,78,310,264" + green})
    EXPECT_THAT(calls, Contains(bar));
  // Axis lines just outside the plot.
  EXPECT_THAT(calls, Contains(StartsWith("Line 24,31 24,265")));
  EXPECT_THAT(calls, Contains(StartsWith("Line 24,264 325,264")));
  // "10" right-aligned in its band, centred on its value, clipped to its step.
  EXPECT_THAT(calls, Contains(StartsWith("ExtTextOut 8,180 clip=8,166,20,206 \"10\"")));
  // "A" turned upwards, ending at the band's top, clipped to its slot.
  EXPECT_THAT(calls, Contains(AllOf(StartsWith("ExtTextOut 69,275 clip=25,269,125,275 \"A\""),
                                    HasSubstr("escapement=900"))));
  // The legend: squared symbols, text in the series' colours.
  EXPECT_THAT(calls, Contains("FillRect 135,281,144,290" + blue));
  EXPECT_THAT(calls, Contains(StartsWith("ExtTextOut 148,279 clip=135,279,160,292 \"S1\" color=" + Hex(kBlue))));
  EXPECT_THAT(calls, Contains(StartsWith("ExtTextOut 185,279 clip=172,279,197,292 \"S2\" color=" + Hex(kGreen))));
  EXPECT_THAT(calls, Contains(StartsWith("ExtTextOut 148,8 clip=8,8,325,21 \"Vendas\"")));
}

// No title, legend or axes: the plot is the inset 9..209 x 8..108 after the
// hidden axes' lines; values 0..100 map to x = 9 + 2v, two slots of 50
// from the bottom up.
TEST(ChartPainter, HorizontalBarsRunFromTheLeftAxisWithTheFirstCategoryAtTheBottom) {
  TChart chart;
  chart.Legend.Visible = false;
  chart.BevelOuter = TBevelCut::bvNone;
  chart.LeftAxis.Visible = chart.BottomAxis.Visible = false;
  auto& bars = chart.AddSeries(std::make_unique<THorizBarSeries>());
  bars.AddValue(0, 50, "A");
  bars.AddValue(1, 100, "B");
  const std::vector<std::string> calls = Drawn(chart, {0, 0, 217, 117});
  EXPECT_THAT(calls, Contains(StartsWith("Rectangle 9,66,109,101")));
  EXPECT_THAT(calls, Contains(StartsWith("Rectangle 9,16,209,51")));
}

TEST(ChartPainter, PieSlicesTurnClockwiseFromTwelveInThePaletteColours) {
  TChart chart;
  chart.Legend.Visible = false;
  chart.SetColorPalette({kBlue, kGreen, clRed});
  auto& pie = chart.AddSeries(std::make_unique<TPieSeries>());
  pie.AddValue(0, 1, "a");
  pie.AddValue(1, 0, "empty");
  pie.AddValue(2, 3, "c");
  std::vector<std::string> slices;
  for (const std::string& call : Drawn(chart, {0, 0, 200, 200}))
    if (call.starts_with("DrawPath")) slices.push_back(call);
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_THAT(slices[0], HasSubstr(" 90-90 "));
  EXPECT_THAT(slices[0], HasSubstr("brush=" + Hex(kBlue)));
  EXPECT_THAT(slices[1], HasSubstr(" 0-270 "));
  EXPECT_THAT(slices[1], HasSubstr("brush=" + Hex(clRed)));  // the third category's colour
}

// Fourteen slices, the legend beside the pie: every slice is listed, in
// columns when one column is too short, or the legend says how many it
// left out; beside each other no two slices share a colour, the last and
// the first included.
TEST(ChartPainter, APieLegendListsEverySliceOrTellsHowManyItLeftOut) {
  const struct {
    int Slices;
    TRect Bounds;
    int Listed;  // slices named; the rest told
  } cases[] = {{14, {0, 0, 400, 200}, 14}, {14, {0, 0, 150, 60}, -1}, {11, {0, 0, 400, 300}, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Slices);
    TChart chart;
    chart.Legend.Alignment = TLegendAlignment::laRight;
    std::vector<TColor> palette;
    for (int i = 0; i < 10; ++i) palette.push_back(RGB(20 * i, 100, 200 - 20 * i));
    chart.SetColorPalette(palette);
    auto& pie = chart.AddSeries(std::make_unique<TPieSeries>());
    for (int k = 0; k < c.Slices; ++k) pie.AddValue(k, 1 + k % 3, "UF" + std::to_string(k));
    std::vector<std::string> slices, named, told;
    for (const std::string& call : Drawn(chart, c.Bounds)) {
      if (call.starts_with("DrawPath")) slices.push_back(call.substr(call.find("brush=")));
      if (call.find("\"UF") != std::string::npos) named.push_back(call);
      if (call.find("\"e mais ") != std::string::npos) told.push_back(call);
    }
    ASSERT_EQ(slices.size(), size_t(c.Slices));
    for (size_t k = 0; k < slices.size(); ++k)
      EXPECT_NE(slices[k], slices[(k + 1) % slices.size()]) << "slices " << k << " and " << (k + 1) % slices.size();
    if (c.Listed > 0) {
      EXPECT_EQ(named.size(), size_t(c.Listed));
      EXPECT_TRUE(told.empty());
    } else {
      EXPECT_EQ(told.size(), 1u);
      for (const std::string& call : told)
        EXPECT_THAT(call, HasSubstr("\"e mais " + std::to_string(c.Slices - named.size()) + "\""));
    }
  }
}

TEST(ChartPainter, TextsOfAnyLengthStayInsideTheChart) {
  TChart chart;
  const std::string longText(400, 'W');
  chart.Title.Text = longText;
  chart.LeftAxis.Title.Caption = longText;
  chart.BottomAxis.Title.Caption = longText;
  chart.BottomAxis.LabelsAngle = 90;
  chart.Legend.Alignment = TLegendAlignment::laRight;
  AddBars(chart, longText, {1, 2});
  auto& line = chart.AddSeries(std::make_unique<TLineSeries>());
  line.AddValue(0, 1, longText + "\r" + longText);
  const TRect bounds{0, 0, 300, 200};
  for (const std::string& call : Drawn(chart, bounds)) {
    if (!call.starts_with("ExtTextOut")) continue;
    int left, top, right, bottom;
    ASSERT_EQ(sscanf(call.c_str() + call.find("clip=") + 5, "%d,%d,%d,%d", &left, &top, &right, &bottom), 4) << call;
    EXPECT_TRUE(left >= 0 && top >= 0 && right <= bounds.Right && bottom <= bounds.Bottom) << call;
  }
}

TEST(ChartPainter, AChartWithoutPointsDrawsItsTitleAndAxes) {
  TChart chart;
  chart.Title.Text = "Vazio";
  chart.AddSeries(std::make_unique<TLineSeries>());  // untitled: no legend entry
  const std::vector<std::string> calls = Drawn(chart, {0, 0, 200, 150});
  TRecordingDC measureDC;
  TCanvas canvas(&measureDC);
  EXPECT_EQ(MeasureChart(chart, canvas, {0, 0, 200, 150}).Legend, TRect{});
  EXPECT_THAT(calls, Contains(HasSubstr("\"Vazio\"")));
  EXPECT_THAT(calls, Contains(HasSubstr("\"0\"")));
  EXPECT_THAT(calls, Contains(HasSubstr("\"1\"")));
  EXPECT_THAT(calls, Contains(StartsWith("Line ")));
}

TEST(ChartData, StackedBarsSumAndHundredPercentBarsScaleEachCategory) {
  TChart chart;
  AddBars(chart, "a", {30, -5}, TMultiBar::mbStacked);
  AddBars(chart, "b", {10, 20}, TMultiBar::mbStacked);
  AddBars(chart, "c", {0, -15}, TMultiBar::mbStacked);
  TChartData data = GatherChartData(chart);
  EXPECT_EQ(data.BarBase(1, 0), 30);   // on top of a's 30
  EXPECT_EQ(data.BarBase(1, 1), 0);    // a's -5 lies below zero
  EXPECT_EQ(data.BarBase(2, 1), -5);   // under a's -5
  EXPECT_EQ(data.Low, -20);
  EXPECT_EQ(data.High, 40);

  TChart hundred;
  AddBars(hundred, "a", {30, 1}, TMultiBar::mbStacked100);
  AddBars(hundred, "b", {10, 3}, TMultiBar::mbStacked100);
  data = GatherChartData(hundred);
  EXPECT_EQ(data.Shown(data.Series[0], 0), 75);
  EXPECT_EQ(data.Shown(data.Series[1], 1), 75);
  EXPECT_EQ(data.BarBase(1, 0), 75);
  EXPECT_EQ(data.High, 100);
}

TEST(ChartData, PointsAtOnePlaceAddUpAndPlacesOutOfReachAreLeftOut) {
  TChart chart;
  auto& bars = chart.AddSeries(std::make_unique<TBarSeries>());
  bars.AddValue(1, 2, "x");
  bars.AddValue(1, 3, "y");
  bars.AddValue(-1, 50);
  bars.AddValue(kMaxChartCategories, 50);
  chart.AddSeries(std::make_unique<TPieSeries>()).AddValue(5, 1);  // not among bars
  const TChartData data = GatherChartData(chart);
  ASSERT_EQ(data.Categories, (std::vector<std::string>{"", "x"}));
  ASSERT_EQ(data.Series.size(), 1u);
  EXPECT_FALSE(IsChartValue(data.Series[0].Values[0]));
  EXPECT_EQ(data.Series[0].Values[1], 5);
  EXPECT_EQ(data.High, 5);
}

}  // namespace
}  // namespace kuv::Charts
