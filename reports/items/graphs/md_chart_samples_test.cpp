#include "reports/items/graphs/md_chart_samples.h"

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"

namespace kuv::Reports {
namespace {

const bool kChartFontsPinned = test::PinTestFonts();

TEST(ChartSamples, EachSeriesKindLooksAsItsReferencePicture) {
  ASSERT_TRUE(kChartFontsPinned);
  test::ExpectSamplePictures(ChartSamples());
}

TEST(ChartSamples, TheFirstBarIsTheMetroPalettesFirstColour) {
  const std::vector<TGallerySample> samples = ChartSamples();
  const TGallerySample& bars = samples.front();
  TCairoDC dc(bars.Width, bars.Height);
  bars.Draw(dc);
  // Low in the first category's slot, left of its centre: the first series' bar.
  const int x = 75, y = 240;
  EXPECT_EQ(dc.GetPixel(x, y), RGB(0, 178, 243));
}

}  // namespace
}  // namespace kuv::Reports
