// The quick width bound of flow values: never below the exact measure of the
// measuring context, whatever the letters (kerning pairs, ligatures, accented
// Windows-1252 letters, tabs, wide digits) and the font, so that skipping the
// exact measure never changes a cell's width.
#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/text/cp1252.h"
#include "reports/model/md_measure_dc.h"
#include "reports/rendering/md_text_width_bound.h"

namespace kuv::Reports {
namespace {

const bool kWidthFontsPinned = test::PinTestFonts();

TEST(TextWidthBound, IsNeverBelowTheExactMeasure) {
  const std::vector<std::string> texts = {
      "",           "GO",          "MG",         "AVATAR Wolf", "To Ty Vo",          "fifl ffi office",
      "Cliente 12345", "1.234.567,89", "WWWWWWWWWW", "iiiiiiiiii", std::string("São Paulo Ação ÇÕÉ"_w),
      "a\tb",       "  leading",   std::string("…‰—€ÆŒ"_w)};
  TTextWidthBound bound;
  for (const char* name : {"Tahoma", "DejaVu Sans", "Liberation Serif"}) {
    for (int points : {8, 12}) {
      for (bool bold : {false, true}) {
        TCanvas canvas(&SharedMeasureDC());
        canvas.Font.Name = name;
        canvas.Font.Points = points;
        canvas.Font.Bold = bold;
        for (const std::string& text : texts)
          EXPECT_GE(bound.Bound(canvas, text), canvas.TextWidth(text)) << name << " " << points << " [" << text << "]";
      }
    }
  }
}

// A font's widths are its own: a bigger font after a smaller one is not
// bounded by the smaller one's widths.
TEST(TextWidthBound, KeepsTheWidthsOfEachFontApart) {
  TTextWidthBound bound;
  TCanvas canvas(&SharedMeasureDC());
  canvas.Font.Points = 8;
  const int32_t small = bound.Bound(canvas, "WWWW");
  canvas.Font.Points = 24;
  EXPECT_GT(bound.Bound(canvas, "WWWW"), small);
  EXPECT_GE(bound.Bound(canvas, "WWWW"), canvas.TextWidth("WWWW"));
}

// A kept exact width is the measure of its own font and text, whichever
// fonts and texts were measured between.
TEST(TextWidthBound, KeepsTheExactWidthOfEachFontAndText) {
  TTextWidthBound bound;
  TCanvas canvas(&SharedMeasureDC());
  for (int pass = 0; pass < 2; ++pass) {
    for (int points : {8, 24}) {
      canvas.Font.Points = points;
      for (const char* text : {"WWWW", "Cliente 12345", "iiii"})
        EXPECT_EQ(bound.Exact(canvas, text), canvas.TextWidth(text)) << pass << " " << points << " " << text;
    }
  }
}

}  // namespace
}  // namespace kuv::Reports
