#include "platform/charts/chart_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kuv::Charts {
namespace {

struct TScaleCase {
  double Low, High;
  int Pixels, MinPixels;
  double Min, Max, Step;
};

TEST(ChartScale, StepsOfOneTwoOrFiveHoldTheDataAndZero) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const TScaleCase cases[] = {
      {0, 95, 200, 26, 0, 100, 20},      // 10 would need 10 labels where 7 fit
      {-30, 45, 100, 20, -40, 60, 20},   // both ends rounded outwards
      {5, 7, 100, 50, 0, 10, 5},         // zero joins a range above it
      {-7, -5, 100, 50, -10, 0, 5},      // and below it
      {0, 0, 100, 26, 0, 1, 0.5},        // no data: 0 to 1
      {0, 0.3, 300, 26, 0, 0.3, 0.05},   // fractions
      {0, 1e6, 10, 26, 0, 1e6, 1e6},     // no room: one step
      {-1e308, 1e308, 100, 20, 0, 1, 1}, // a span beyond doubles
      {kNaN, 3, 100, 20, 0, 1, 1},
  };
  for (const TScaleCase& c : cases) {
    const TChartScale scale = NiceChartScale(c.Low, c.High, c.Pixels, c.MinPixels);
    SCOPED_TRACE(std::to_string(c.Low) + ".." + std::to_string(c.High));
    EXPECT_DOUBLE_EQ(scale.Min, c.Min);
    EXPECT_DOUBLE_EQ(scale.Max, c.Max);
    EXPECT_DOUBLE_EQ(scale.Step, c.Step);
  }
}

TEST(ChartScale, TicksRunFromMinToMaxAndReadPlainly) {
  const TChartScale scale = NiceChartScale(-0.25, 0.3, 200, 26);
  std::vector<std::string> texts;
  for (double tick : scale.Ticks()) texts.push_back(ChartValueText(tick));
  EXPECT_EQ(texts, (std::vector<std::string>{"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}));
  // Grouped in thousands as the tables beside the chart show numbers.
  const struct {
    double Value;
    const char* Locale;
    const char* Text;
  } cases[] = {
      {-1090.5, "pt_BR", "-1.090,5"}, {1090.5, "C", "1,090.5"}, {12000, "pt_BR", "12.000"},
      {999, "pt_BR", "999"},          {-100, "pt_BR", "-100"},  {1234567.25, "pt_BR", "1.234.567,25"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartValueText(c.Value, *LocaleSeparators(c.Locale)), c.Text);
}

}  // namespace
}  // namespace kuv::Charts
