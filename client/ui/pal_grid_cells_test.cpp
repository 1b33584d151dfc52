/*
 * Checks the pure cell routines through tables of inputs and expected results, with no grid or
 * window. Separators are passed in explicitly, so the shown texts do not hang on the machine's
 * locale.
 */
#include "client/ui/pal_grid_cells.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(PalGridCells, DisplayTextsByDrawStyle) {
  struct {
    // The stored text, always written with a decimal point.
    const char* text;
    TDrawStyle style;
    bool truncate;
    const char* shown;
  } cases[] = {
      {"1.239", TDrawStyle::dsFloat2, false, "1.24"},
      {"1.239", TDrawStyle::dsFloat2, true, "1.23"},
      {"-1.239", TDrawStyle::dsFloat2, true, "-1.23"},
      {"2.5", TDrawStyle::dsFloat, false, "2.5000"},
      {"1234.5", TDrawStyle::dsCurrency, false, "1,234.50"},
      {"1234.5", TDrawStyle::dsCurrency2, false, "1,234.5000"},
      {"abc", TDrawStyle::dsFloat, false, "abc"},  // not a number: as stored
      {"", TDrawStyle::dsCurrency, false, ""},
      {"1.239", TDrawStyle::dsInteger, false, "1.239"},
      {"1.239", TDrawStyle::dsNone, true, "1.239"},
  };
  const TNumberSeparators c_form = *LocaleSeparators("C");
  for (const auto& c : cases)
    EXPECT_EQ(CellDisplayText(c.text, c.style, c.truncate, c_form), c.shown) << c.text << " " << int(c.style);
  // Grouping and decimal signs swap in the shown text, while the stored text is still read with a
  // point.
  const TNumberSeparators brazil = *LocaleSeparators("pt_BR");
  EXPECT_EQ(CellDisplayText("1234.5", TDrawStyle::dsCurrency, false, brazil), "1.234,50") << "stored with a point";
  EXPECT_EQ(CellDisplayText("-1.239", TDrawStyle::dsFloat2, true, brazil), "-1,23");
  EXPECT_EQ(DrawStyleAlignment(TDrawStyle::dsCurrency2), 1);
  EXPECT_EQ(DrawStyleAlignment(TDrawStyle::dsTextCenter), 2);
  EXPECT_EQ(DrawStyleAlignment(TDrawStyle::dsClear), 0);
}

TEST(PalGridCells, CheckTogglesAndGlyph) {
  // Text that is no number counts as 0 and toggles to 1; 128 loses its high bit and does the same.
  struct {
    const char* text;
    const char* toggled;
  } cases[] = {{"1", "0"}, {"0", "1"}, {"3", "2"}, {"", "1"}, {"sim", "1"}, {"128", "1"}, {"255", "126"}};
  for (const auto& c : cases) EXPECT_EQ(ToggledCheckText(c.text), c.toggled) << c.text;
  // (50 - 24) / 2 = 13 on the left, and 13 + 22 - 2 = 33 on the right.
  EXPECT_EQ(CheckGlyphRect(50, 22), (TRect{13, 1, 33, 20}));
  EXPECT_EQ(CheckGlyphRect(5, 22), (TRect{-9, 1, 11, 20}));  // halved towards zero
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
}

}  // namespace
}  // namespace kuv
