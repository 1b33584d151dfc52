// The pictures of progress and sparkline cells, replayed from their
// metafiles onto the recording canvas. Positions are worked out by hand
// from the cell's measures (W x H metafile pixels). A shape without an
// outline comes back as the platform draws it: a rectangle fills its
// bounds less the right and bottom pixel, and only the shape's fill is
// compared. Colours derive from a
// black font: LightenColor 30 % = RGB(76, 76, 76), mixed half with red
// RGB(165, 38, 38); 60 % = 153, 70 % = 178 (with 20 % red RGB(193, 143,
// 143)), 80 % = 204.
#include "reports/rendering/md_indicator_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/recording_dc.h"

namespace kuv::Reports {
namespace {

using TCalls = std::vector<std::string>;

const std::string kGrey30 = std::to_string(RGB(76, 76, 76));
const std::string kRed30 = std::to_string(RGB(165, 38, 38));

// The drawing calls, the pen left out of shapes drawn without one.
TCalls Replayed(const TMetafile& picture) {
  TRecordingDC dc;
  picture.Play(dc);
  TCalls calls;
  for (std::string call : dc.Calls()) {
    if (call.starts_with("SelectClipPath")) continue;
    if (size_t pen = call.find(" pen="); pen != std::string::npos && call.find(",clear", pen) != std::string::npos)
      call.erase(pen);
    calls.push_back(call);
  }
  return calls;
}

// A rectangle without an outline over those bounds.
std::string Bar(int32_t left, int32_t top, int32_t right, int32_t bottom, const std::string& brush) {
  return "FillRect " + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right - 1) + "," +
         std::to_string(bottom - 1) + " brush=" + brush;
}

TEST(IndicatorPictures, ProgressBarsRunFromTheZeroPositionToTheValue) {
  struct TCase {
    const char* Name;
    double Min, Max, Value;
    TCalls Expected;
  };
  const TCase cases[] = {
      // min 20 counts as 0: 80 of 80 fills 95 % of the width.
      {"positive group", 20, 80, 80, {Bar(0, 20, 570, 180, kGrey30)}},
      // zero at 50 / 40 x 570 = 712.5 (to even: 712), the value at 285.
      {"negative group", -50, -10, -30, {Bar(285, 20, 712, 180, kRed30)}},
      // no total record: min, max and value 0, no bar.
      {"no range", 0, 0, 0, {}},
  };
  for (const TCase& c : cases) {
    std::shared_ptr<TMetafile> picture = ProgressPicture(600, 200, clBlack, c.Min, c.Max, c.Value);
    EXPECT_EQ(picture->Width(), 600) << c.Name;
    EXPECT_EQ(picture->Height(), 200) << c.Name;
    EXPECT_EQ(Replayed(*picture), c.Expected) << c.Name;
  }
}

// Pictures are kept by what they draw: values whose bars end on the same
// pixel get the same picture, any other bar (or size, or colour) its own,
// in whatever order they come. Group 0 to 80 over 570 bar pixels: 40 ends
// at 285, 40.05 at 285.4 (285), 40.1 at 285.7 (286), -40 at -285 (red);
// over 285 pixels 40 ends at 142.5 (to even: 142).
TEST(IndicatorPictures, BarsEndingOnThePixelOfAnotherShareItsPictureAndNoOther) {
  struct TCase {
    int32_t Width;
    double Value;
    TCalls Expected;
  };
  const TCase cases[] = {
      {600, 40, {Bar(0, 20, 285, 180, kGrey30)}},    {600, 40.1, {Bar(0, 20, 286, 180, kGrey30)}},
      {600, 40.05, {Bar(0, 20, 285, 180, kGrey30)}}, {600, -40, {Bar(-285, 20, 0, 180, kRed30)}},
      {300, 40, {Bar(0, 20, 142, 180, kGrey30)}},    {600, 40.1, {Bar(0, 20, 286, 180, kGrey30)}},
  };
  const std::string shared = ProgressPicture(600, 200, clBlack, 0, 80, 40)->SavedBytes();
  for (const TCase& c : cases) {
    std::shared_ptr<TMetafile> picture = ProgressPicture(c.Width, 200, clBlack, 0, 80, c.Value);
    EXPECT_EQ(Replayed(*picture), c.Expected) << c.Width << " " << c.Value;
    EXPECT_EQ(picture->SavedBytes() == shared, c.Expected == cases[0].Expected && c.Width == 600) << c.Value;
  }
}

TEST(IndicatorPictures, FourColumnsShareNinetySevenPercentOfTheWidth) {
  // step 582 div 4 = 145 from x0 = 9; y(u) = 200 - round(u / 4 x 180 + 10).
  EXPECT_EQ(Replayed(*SparklinePicture(600, 200, clBlack, false, {{1, 2, 3, 4}})),
            (TCalls{Bar(9, 145, 154, 190, kGrey30), Bar(154, 100, 299, 190, kGrey30), Bar(299, 55, 444, 190, kGrey30),
                    Bar(444, 10, 589, 190, kGrey30)}));
}

TEST(IndicatorPictures, ColumnsAtZeroOrBelowTurnRedAndAZeroLineIsDrawn) {
  // min -2, max 2: y(u) = 100 - round(u x 45); step 582 div 3 = 194.
  EXPECT_EQ(Replayed(*SparklinePicture(600, 200, clBlack, false, {{2, -2, 0}})),
            (TCalls{Bar(9, 10, 203, 100, kGrey30), Bar(203, 100, 397, 190, kRed30), Bar(397, 100, 591, 100, kRed30),
                    "Line 591,100 9,100 pen=" + std::to_string(RGB(153, 153, 153)) + ",1,solid"}));
}

TEST(IndicatorPictures, ALineDrawsItsAreasBetweenAWideAndANarrowStroke) {
  // step 582 div 2 = 291; y(2) = 10, y(-2) = 190, y(0) = Z = 100.
  const std::string line = "M 9,10 L 300,190 L 591,100";
  const std::string wide = " stroke brush=16777215 pen=" + std::to_string(RGB(204, 204, 204)) + ",10,solid,geometric,round,round";
  EXPECT_EQ(Replayed(*SparklinePicture(600, 200, clBlack, true, {{2, -2, 0}})),
            (TCalls{"DrawPath " + line + wide,
                    "Polygon 9,100 9,10 300,100 591,100 591,100 brush=" + std::to_string(RGB(178, 178, 178)),
                    "Polygon 9,100 9,100 300,190 591,100 591,100 brush=" + std::to_string(RGB(193, 143, 143)),
                    "DrawPath " + line + " stroke brush=" + std::to_string(RGB(193, 143, 143)) + " pen=" + kGrey30 +
                        ",5,solid,geometric,round,round",
                    "Line 591,100 9,100 pen=" + std::to_string(RGB(153, 153, 153)) + ",5,solid"}));
}

TEST(IndicatorPictures, NothingIsDrawnForZerosOrWithoutPoints) {
  for (bool line : {false, true}) {
    EXPECT_EQ(Replayed(*SparklinePicture(600, 200, clBlack, line, {{0, 0, 0}})), TCalls{}) << line;
    EXPECT_EQ(Replayed(*SparklinePicture(600, 200, clBlack, line, {{}})), TCalls{}) << line;
    EXPECT_EQ(Replayed(*SparklinePicture(600, 200, clBlack, line, {})), TCalls{}) << line;
  }
}

TEST(IndicatorPictures, SeveralSeriesShareAColumnPlaceAndLinesShareThePositions) {
  // step 582 div 2 = 291, halved for two series: 145; y(u) = 200 - round(u / 2 x 180 + 10).
  EXPECT_EQ(Replayed(*SparklinePicture(600, 200, clBlack, false, {{1, 2}, {2, 1}})),
            (TCalls{Bar(9, 100, 154, 190, kGrey30), Bar(154, 10, 299, 190, kGrey30), Bar(299, 10, 444, 190, kGrey30),
                    Bar(444, 100, 589, 190, kGrey30)}));
  // One line per series, both from x0 = 9 to 9 + 582.
  TCalls lines;
  for (const std::string& call : Replayed(*SparklinePicture(600, 200, clBlack, true, {{1, 2}, {2, 1}})))
    if (call.starts_with("DrawPath")) lines.push_back(call.substr(0, call.find(" stroke")));
  EXPECT_EQ(lines, (TCalls{"DrawPath M 9,100 L 591,10", "DrawPath M 9,100 L 591,10", "DrawPath M 9,10 L 591,100",
                           "DrawPath M 9,10 L 591,100"}));
}

TEST(IndicatorPictures, AFlatSeriesAndASinglePointStillDraw) {
  // All values -3: the range counts as 1, so y(-3) = 190 and y(0) = 200 - 550.
  TCalls flat = Replayed(*SparklinePicture(600, 200, clBlack, false, {{-3, -3}}));
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[0], Bar(9, -350, 300, 190, kRed30));
  // A line of one point has no step: its areas collapse onto x0, no stroke.
  TCalls single = Replayed(*SparklinePicture(600, 200, clBlack, true, {{5}}));
  ASSERT_EQ(single.size(), 2u);
  EXPECT_TRUE(single[0].starts_with("Polygon 9,190 9,10 9,190 ")) << single[0];
}

// Rows of one group draw the same sparkline again: a change of any input
// still gives that input's picture, and the same inputs give the same one.
TEST(IndicatorPictures, ASparklineFollowsEveryChangeOfItsInputs) {
  struct TInputs {
    int32_t Width, Height;
    TColor Font;
    bool Line;
    std::vector<std::vector<double>> Series;
  };
  const TInputs base{600, 200, clBlack, false, {{1, 2, 3, 4}}};
  auto draw = [](const TInputs& in) {
    return Replayed(*SparklinePicture(in.Width, in.Height, in.Font, in.Line, in.Series));
  };
  const TCalls first = draw(base);
  std::vector<TInputs> changed(6, base);
  changed[0].Width = 300;
  changed[1].Height = 100;
  changed[2].Font = clRed;
  changed[3].Line = true;
  changed[4].Series = {{1, 2, 3, 5}};
  changed[5].Series = {{1, 2}, {3, 4}};
  for (const TInputs& other : changed) {
    EXPECT_NE(draw(other), first);
    EXPECT_EQ(draw(base), first);
    EXPECT_EQ(draw(base), first);
  }
}

}  // namespace
}  // namespace kuv::Reports
