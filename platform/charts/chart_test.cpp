#include <gtest/gtest.h>

#include "platform/charts/chart.h"
#include "platform/charts/chart_theme.h"
#include "platform/core/exception.h"

namespace kuv::Charts {
namespace {

TEST(ChartSeries, ValuesRunAlongTheSeriesValueAxis) {
  TBarSeries bars;
  THorizBarSeries horizontal;
  bars.AddValue(2, 40, "b");
  horizontal.AddValue(2, 40, "h");
  EXPECT_EQ(bars.Value(0).X, 2);
  EXPECT_EQ(bars.Value(0).Y, 40);
  EXPECT_EQ(horizontal.Value(0).X, 40);
  EXPECT_EQ(horizontal.Value(0).Y, 2);
  EXPECT_EQ(horizontal.Value(0).Label, "h");
  EXPECT_THROW(bars.Value(1), Exception);
  EXPECT_THROW(bars.Value(-1), Exception);
}

TEST(Chart, AutomaticColoursComeFromThePaletteInTurn) {
  TChart chart;
  chart.SetColorPalette({clRed, clGray});
  for (int i = 0; i < 3; ++i) chart.AddSeries(std::make_unique<TBarSeries>()).AddXY(0, 1);
  chart.Series(1).SeriesColor = clSilver;
  EXPECT_EQ(chart.SeriesColorOf(0), clRed);
  EXPECT_EQ(chart.SeriesColorOf(1), clSilver);
  EXPECT_EQ(chart.SeriesColorOf(2), clRed);  // the palette repeats
  EXPECT_EQ(chart.PointColor(1, 0), clSilver);

  auto& pie = chart.AddSeries(std::make_unique<TPieSeries>());
  pie.AddXY(0, 1);
  pie.AddXY(1, 2);
  pie.AddXY(2, 3, "", clWhite);
  EXPECT_EQ(chart.PointColor(3, 0), clRed);
  EXPECT_EQ(chart.PointColor(3, 1), clGray);
  EXPECT_EQ(chart.PointColor(3, 2), clWhite);

  chart.SetColorPalette({});
  EXPECT_EQ(chart.SeriesColorOf(0), clBlack);
  EXPECT_THROW(chart.Series(4), Exception);
  chart.RemoveAllSeries();
  EXPECT_EQ(chart.SeriesCount(), 0);
}

class TTestTheme : public TChartTheme {
 public:
  TTestTheme(std::string name, TColor color) : name_(std::move(name)), color_(color) {}
  std::string ClassName() const override { return name_; }
  std::vector<TColor> Palette() const override { return {color_}; }

 protected:
  void ApplyLook(TChart& chart) const override { chart.Title.Font.Color = color_; }

 private:
  std::string name_;
  TColor color_;
};

TEST(ChartThemes, FoundByClassNameIgnoringCaseFirstRegisteredWins) {
  RegisterChartTheme(std::make_unique<TTestTheme>("TPlainTheme", clRed));
  RegisterChartTheme(std::make_unique<TTestTheme>("TPLAINTHEME", clGray));
  const TChartTheme* theme = FindChartTheme("tplaintheme");
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme, &ChartTheme(0));
  EXPECT_EQ(FindChartTheme("TOtherTheme"), nullptr);
  EXPECT_THROW(ChartTheme(2), Exception);

  TChart chart;
  theme->Apply(chart);
  EXPECT_EQ(chart.Title.Font.Color, clRed);
  EXPECT_EQ(chart.ColorPalette(), std::vector<TColor>{clRed});
  FreeChartThemes();
  EXPECT_EQ(ChartThemeCount(), 0);
}

}  // namespace
}  // namespace kuv::Charts
