#include "reports/rendering/pages/gm_font_mapper.h"

#include <gtest/gtest.h>

#include <cmath>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

const bool kMapperFontsPinned = test::PinTestFonts();

TCanvasFont Arial(int points) {
  TCanvasFont font;
  font.Name = "Arial";
  font.Points = points;
  return font;
}

// The width of one character at the mapper's resolution.
int WidthAt7200(const TCanvasFont& font, char c) {
  TCairoDC dc(1, 1);
  dc.State().Font = font;
  dc.State().Font.PixelsPerInch = TGmFontMapper::kResolution;
  return dc.TextExtent(std::string(1, c)).X;
}

TEST(FontMapper, WrapsWordsWithTheirSpaceAndMeasuresOnlyWhenAsked) {
  TFontMapperUse mapper;
  TCanvasFont font = Arial(10);
  // A width (at 96 ppi) that holds "a" but not "a b".
  int oneLetter = int(std::ceil(WidthAt7200(font, 'a') * 96.0 / TGmFontMapper::kResolution)) + 1;
  int32_t last = -1;
  std::string wrapped;
  EXPECT_EQ(mapper->WrapText("a b", font, last, wrapped, false, {0, 0, oneLetter, 0}, 96, true), 0);
  EXPECT_EQ(wrapped, "a \r\nb");
  EXPECT_EQ(last, 3);

  struct Case {
    std::string Text;
    bool WordBreak;
    std::string Wrapped;
  } cases[] = {
      {"uma linha", true, "uma linha"},  // fits
      {"uma linha longa demais", false, "uma linha longa demais"},  // no word breaks
      {"um\rdois", true, "um\rdois"},  // a carriage return always takes the word path
      {"um\r\ndois", false, "um\rdois"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    int32_t height = mapper->WrapText(c.Text, font, last, wrapped, true, {0, 0, 400, 0}, 96, c.WordBreak);
    EXPECT_EQ(wrapped, c.Wrapped) << c.Text;
    EXPECT_EQ(last, int32_t(c.Text.size())) << c.Text;
    EXPECT_GT(height, 10) << c.Text;  // a 10-point line at 96 ppi
    EXPECT_LT(height, 40) << c.Text;
  }
}

TEST(FontMapper, StopsWrappingBelowTheRectangle) {
  TFontMapperUse mapper;
  int32_t last = 0;
  std::string wrapped;
  std::string text = "um dois tres quatro cinco seis sete oito nove dez";
  int32_t height = mapper->WrapText(text, Arial(10), last, wrapped, true, {0, 0, 40, 30}, 96, true);
  EXPECT_LT(last, int32_t(text.size()));
  EXPECT_GT(last, 0);
  EXPECT_EQ(wrapped.find("tres quatro"), std::string::npos);
  EXPECT_GT(height, 0);
}

// The height of one line at 96 ppi, measured at the mapper's resolution.
int32_t LineHeightAt96(const TCanvasFont& font) {
  TCairoDC dc(1, 1);
  dc.State().Font = font;
  dc.State().Font.PixelsPerInch = TGmFontMapper::kResolution;
  return int32_t(std::lrint(dc.TextExtent("Ag").Y * 96.0 / TGmFontMapper::kResolution));
}

// The mapper keeps the metrics of the fonts it measured last: more fonts
// than it keeps, asked in turns and again, each measured as its own.
TEST(FontMapper, EachFontWrapsWithItsOwnMetricsWhenFontsTakeTurns) {
  std::vector<TCanvasFont> fonts;
  for (int points = 6; points <= 28; ++points) {
    fonts.push_back(Arial(points));
    fonts.back().Bold = points % 2 == 0;
  }
  std::vector<int32_t> expected;
  for (const TCanvasFont& font : fonts) expected.push_back(LineHeightAt96(font));
  ASSERT_LT(expected.front(), expected.back());
  TFontMapperUse mapper;
  std::string wrapped;
  for (size_t round = 0; round < 3; ++round) {
    for (size_t i = 0; i < fonts.size(); ++i) {
      // Forwards, backwards, then first and last in turns.
      size_t k = round == 0 ? i : round == 1 ? fonts.size() - 1 - i : i % 2 ? fonts.size() - 1 - i / 2 : i / 2;
      int32_t last = 0;
      EXPECT_EQ(mapper->WrapText("Ag", fonts[k], last, wrapped, true, {0, 0, 4000, 0}, 96, true), expected[k])
          << fonts[k].Points << " points, round " << round;
    }
  }
}

TEST(FontMapper, PlacesEachCharacterAtTheSumOfTheScaledWidthsBeforeIt) {
  TRecordingDC dc;
  TCanvas canvas(&dc);
  canvas.Font = Arial(12);
  const std::string text = "Faturamento mensal: 1.234,56";
  {
    TFontMapperUse mapper;
    mapper->TextOutMapped(canvas, 5, text, nullptr, 7);
    ASSERT_EQ(mapper->Widths().size(), text.size());
    double exact = 0;
    int placed = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      exact += WidthAt7200(canvas.Font, text[i]) * 96.0 / TGmFontMapper::kResolution;
      placed += mapper->Widths()[i];
      EXPECT_LE(std::abs(placed - exact), 1.0) << i;
    }
  }
  ASSERT_EQ(dc.Calls().size(), 1u);
  EXPECT_EQ(dc.Calls()[0].rfind("ExtTextOut 5,7 \"Faturamento mensal: 1.234,56\" dx=", 0), 0u) << dc.Calls()[0];
}

TEST(FontMapper, MeasuresInInches) {
  TCanvas canvas;
  canvas.Font = Arial(72);
  TFontMapperUse mapper;
  TGmExtPoint size = mapper->MeasureText(canvas, "M");
  // A 72-point line is about an inch high.
  EXPECT_GT(size.Y, 0.9L);
  EXPECT_LT(size.Y, 1.3L);
  EXPECT_GT(size.X, 0.5L);
}

}  // namespace
}  // namespace kuv
