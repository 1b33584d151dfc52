// The grid's shared drawing routines: palette order, compact numbers and
// round values, contrast colour, KPI shapes, the translucent rectangle, the
// state bits handed to the cell painter, the cell cache and the painter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/recording_dc.h"
#include "platform/values/display_locale_scope_for_tests.h"
#include "reports/dashboards/grid/axis_labels.h"
#include "reports/dashboards/grid/cell_cache.h"
#include "reports/dashboards/grid/chart_palette.h"
#include "reports/dashboards/grid/cube_grid_painter.h"
#include "reports/dashboards/grid/gp_rect.h"
#include "reports/dashboards/grid/header_cell.h"
#include "reports/dashboards/grid/kpi_shapes.h"
#include "reports/dashboards/grid/row_value_scale.h"
#include "reports/dashboards/grid/scrollable_graphic_control.h"
#include "reports/dashboards/grid/cell_painter_for_tests.h"

namespace kuv {
namespace {

// Even numbers walk in from the light end, odd ones from the dark end. The colours start over at
// 18, although the palette holds 19: 18 gives the colour of 0, and 19 that of 1.
TEST(GridDrawing, PaletteAlternatesBetweenItsEnds) {
  struct Case {
    int n;
    TColor colour;
  } cases[] = {{0, RGB(0xB4, 0xD4, 0xDA)}, {1, RGB(0x26, 0x45, 0x6E)}, {2, RGB(0x6C, 0xAC, 0xB7)},
               {3, RGB(0x37, 0x64, 0x95)}, {16, RGB(0x36, 0x52, 0x81)}, {17, RGB(0x63, 0x5A, 0xCD)},
               {18, RGB(0xB4, 0xD4, 0xDA)}, {19, RGB(0x26, 0x45, 0x6E)}};
  EXPECT_EQ(ChartPalette().size(), 19u);
  for (const Case& c : cases) EXPECT_EQ(PaletteColor(c.n), c.colour) << c.n;
}

TEST(GridNumberTexts, FormatCompactDecidesTheStepOnTheUnroundedValue) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {{1240000, "1.2M"}, {-1500, "-1.5k"}, {12.34, "12.3"}, {999.96, "1000.0"}, {0, "0.0"},
               {-2500000, "-2.5M"}, {999999, "1000.0k"}};
  for (const Case& c : cases) EXPECT_EQ(FormatCompact(c.x, *LocaleSeparators("C")), c.text) << c.x;
  EXPECT_EQ(FormatCompact(-1500, *LocaleSeparators("pt_BR")), "-1,5k");
  EXPECT_EQ(FormatCompact(1234567, *LocaleSeparators("pt_BR")), "1,2M") << "the reader's comma, never a thousands mark";
}

// The step grows with the number: 1234.567 goes up by 50s to 1250, 98100 by 500s to 98500, while
// 101 and 51 go up by 5s. Values already on a step stay, and negative ones move away from zero.
// The small cases pin that a fraction alone doesn't lift the result: 5.5 gives 5 and 0.37 gives 0.
TEST(GridDrawing, NiceValueRoundsUpToTwoDigitsAndAHalfStep) {
  struct Case {
    double x, nice;
  } cases[] = {{1234.567, 1250}, {1280, 1300}, {1200, 1200}, {999, 1000}, {56.7, 60}, {51, 55}, {7.3, 10},
               {3, 5},         {5.5, 5},     {0.37, 0},    {-1234, -1250}, {0, 0}, {100, 100}, {101, 105},
               {10, 10},       {98000, 98000}, {98100, 98500}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NiceValue(c.x), c.nice) << c.x;
}

TEST(GridDrawing, ContrastTextIsBlackOnBrightColours) {
  EXPECT_EQ(ContrastTextColor(clWhite), clBlack);
  EXPECT_EQ(ContrastTextColor(RGB(0x26, 0x45, 0x6E)), clWhite);
  // Equal channels have the same brightness under any weights that add up to one, so the two greys
  // test the threshold alone.
  EXPECT_EQ(ContrastTextColor(RGB(128, 128, 128)), clBlack);  // 128 > 127.5
  EXPECT_EQ(ContrastTextColor(RGB(127, 127, 127)), clWhite);
  EXPECT_EQ(ContrastTextColor(clWindow), clBlack);  // a system colour counts by its RGB
}

// In C++ the remainder takes the sign of the dividend: -12 % 13 is -12, not 1, so it matches no
// shape, while 14 % 13 is 1 and repeats shape 1. Shape 0 has no polygon either; it is drawn as an
// arc.
TEST(GridDrawing, KpiShapesRepeatEvery13AndNegativeRemaindersDrawNoPolygon) {
  struct Case {
    int shape;
    size_t polygons;
    TPoint first;
  } cases[] = {{0, 0, {}}, {13, 0, {}}, {-1, 0, {}}, {-12, 0, {}}, {1, 1, {0, 0}}, {14, 1, {0, 0}},
               {2, 1, {0, 10}}, {7, 2, {10, 0}}, {9, 3, {0, 0}}, {11, 4, {0, 0}}, {-13, 0, {}}};
  for (const Case& c : cases) {
    // Starts with a polygon in it, so that a count of 0 shows that BuildKpiShape empties the array
    // it is given.
    TPolygonArray polygons{{{1, 1}}};
    BuildKpiShape(c.shape, polygons);
    ASSERT_EQ(polygons.size(), c.polygons) << c.shape;
    if (c.polygons) {
      EXPECT_EQ(polygons[0][0], c.first) << c.shape;
    }
  }
}

// The arguments after the canvas are left, scale and top. The tip of shape 4 at 10,0 becomes 10 *
// 0.5 + 10 = 15 and 0 * 0.5 + 5 = 5; moved first and then scaled it would land at 10,2.5.
TEST(GridDrawing, KpiShapeIsScaledThenMoved) {
  TRecordingDC dc;
  TCanvas canvas(&dc);
  DrawKpiShape(4, canvas, 10, 0.5, 5);
  DrawKpiShape(0, canvas, 0, 2, 0);
  ASSERT_EQ(dc.Calls().size(), 2u);
  EXPECT_EQ(dc.Calls()[0], "StrokePath M 15,5 L 20,15 L 10,15 Z pen=0,255,4");
  EXPECT_EQ(dc.Calls()[1].rfind("StrokePath A 20,20 r=20", 0), 0u) << dc.Calls()[1];
}

// Both calls carry red, recorded as 255; the second number is the opacity, 190 for the fill and
// 255 for the outline. The outline comes second, so the fill doesn't cover it.
TEST(GridDrawing, FillGPRectFillsTranslucentAndOutlinesOpaque) {
  EXPECT_EQ(RectToGPRect({2, 3, 12, 8}), (TGPRectF{2, 3, 10, 5}));
  TRecordingDC dc;
  FillGPRect(dc, clRed, {2, 3, 12, 8});
  ASSERT_EQ(dc.Calls().size(), 2u);
  EXPECT_EQ(dc.Calls()[0], "FillPath M 2,3 L 12,3 L 12,8 L 2,8 Z brush=255,190");
  EXPECT_EQ(dc.Calls()[1], "StrokePath M 2,3 L 12,3 L 12,8 L 2,8 Z pen=255,255,1");
}

using test::TRecordingCellPainter;

// The order of the members matters, as they are built from top to bottom: the adapter needs the
// pane and the held painter, the canvas needs the device context. The plain painter pointer is
// there to read the recorded calls; held keeps the object alive.
struct HeaderButtons : ::testing::Test {
  TScrollableGraphicControl pane;
  TRecordingCellPainter* painter = NewCOMObject<TRecordingCellPainter>();
  IntfPtr<IPainter> held{painter};
  IntfPtr<TGridControlAdapter> adapter{new TGridControlAdapter(&pane, held)};
  TRecordingDC dc;
  TCanvas canvas{&dc};
};

// Row 0 adds 0x08 by itself, and the four flags together add 1, 2, 0x20 and 0x40 to the bits
// passed in. Part 0 paints "cell"; parts 1 and 2 paint "group", and each keeps one bit of 0x180,
// 0x100 or 0x80.
TEST_F(HeaderButtons, HeaderButtonSetsTheStateBitsAndThePart) {
  struct Case {
    int32_t state;
    int part;
    bool selected, hot, last, first;
    int32_t row;
    const char* painted;
    int32_t expected;
  } cases[] = {
      {0, 0, false, false, false, false, 0, "cell", 0x08},
      {0, 0, false, false, false, false, 3, "cell", 0x00},
      {0x10, 0, true, true, true, true, 1, "cell", 0x10 | 1 | 2 | 0x20 | 0x40},
      {0x180, 1, false, false, false, false, 2, "group", 0x100},  // part 1 drops 0x80
      {0x180, 2, false, false, false, false, 2, "group", 0x80},   // part 2 drops 0x100
  };
  for (const Case& c : cases) {
    // The painter is shared by all cases, so the count of one call below holds only after
    // clearing.
    painter->Calls.clear();
    DrawHeaderButton(*adapter, canvas, {1, 2, 50, 22}, c.state, c.part, c.selected, c.hot, c.last, c.first, c.row, 7,
                     2, "x");
    ASSERT_EQ(painter->Calls.size(), 1u);
    EXPECT_EQ(painter->Calls[0].Part, c.painted);
    EXPECT_EQ(painter->Calls[0].State, c.expected) << c.state << " part " << c.part;
    EXPECT_EQ(painter->Calls[0].Level, 7);
    EXPECT_EQ(painter->Calls[0].Index, c.row);
    EXPECT_EQ(painter->Calls[0].Kind, 2);
    EXPECT_EQ(painter->Calls[0].Colour, clNone);
  }
  // An empty caption has to reach the painter as NoText, not just as an empty string.
  DrawHeaderButton(*adapter, canvas, {1, 2, 50, 22}, 0, 0, false, false, false, false, 0, 0, 0, "");
  EXPECT_TRUE(painter->Calls.back().NoText);
}

// The cell's bottom goes from 21 to 22. The drop button keeps 1 pixel free at the right, 110 - 1 =
// 109, and is 12 wide, hence 97; it is painted after the cell, which would otherwise cover it.
TEST_F(HeaderButtons, CellCaptionIsOnePixelTallerInRowZeroWithItsDropButtonAtTheRight) {
  DrawCellCaption(*adapter, canvas, {10, 0, 110, 21}, 0, true, true, true, false, true, true, true, false, true, 4, 2,
                  "Valor");
  ASSERT_EQ(painter->Calls.size(), 2u);
  EXPECT_EQ(painter->Calls[0].Part, "cell");
  EXPECT_EQ(painter->Calls[0].Rect, (TRect{10, 0, 110, 22}));
  EXPECT_EQ(painter->Calls[0].State, 0x2004 | 0x4000 | 0x8000 | 0x100 | 0x1000 | 1 | 8 | 0x20);
  EXPECT_EQ(painter->Calls[1].Part, "dropbutton");
  EXPECT_EQ(painter->Calls[1].Rect, (TRect{97, 1, 109, 20}));

  // The same routine without a drop button: a single call, and this time for the part "group".
  painter->Calls.clear();
  DrawCellCaption(*adapter, canvas, {0, 0, 40, 21}, 2, false, false, false, true, false, false, false, true, false, 0,
                  0, "");
  ASSERT_EQ(painter->Calls.size(), 1u);
  EXPECT_EQ(painter->Calls[0].Part, "group");
  EXPECT_EQ(painter->Calls[0].State, 4 | 0x80 | 8 | 0x40);
}

// Each text is followed by its bar, so a null still leaves a mark: one null value gives "|", where
// no values at all would give an empty key.
TEST(CellCache, KeysJoinRowColumnAndParameterTexts) {
  EXPECT_EQ(TCellCache::Key({Variant("A"), Variant(1)}, {Variant(2020)}, {"SUM"}), "A|1|2020|SUM|");
  EXPECT_EQ(TCellCache::Key({Variant::Null()}, {}, {}), "|");
  TCellCache cache;
  std::vector<std::string> texts{"left"};
  Variant value(5);
  EXPECT_FALSE(cache.Lookup({Variant("A")}, {}, texts, value, {}));
  EXPECT_EQ(texts, std::vector<std::string>{"left"});  // a miss changes nothing
  // Both stores have the same key. The second replaces the value but not the texts, so the lookup
  // returns "first" together with 2.5, and the count stays at 1.
  cache.Store({Variant("A")}, {}, {"first"}, Variant(1.5), {});
  cache.Store({Variant("A")}, {}, {"second"}, Variant(2.5), {});  // keeps its texts
  ASSERT_TRUE(cache.Lookup({Variant("A")}, {}, texts, value, {}));
  EXPECT_EQ(texts, std::vector<std::string>{"first"});
  EXPECT_DOUBLE_EQ(value.ToDouble(), 2.5);
  EXPECT_EQ(cache.Count(), 1);
  cache.Clear();
  EXPECT_FALSE(cache.Lookup({Variant("A")}, {}, texts, value, {}));
}

// The cell grows to 21 high as a caption in row 0. Its button spans 47 to 59, so the arrow from 50
// to 56 is centred on 53; the filter mark fills the top right corner up to the line at 59.
TEST(CubeGridPainter, PaintsCellsButtonsAndMarks) {
  TScrollableGraphicControl pane;
  IntfPtr<IPainter> painter(NewCOMObject<TCubeGridPainter>());
  IntfPtr<TGridControlAdapter> adapter(new TGridControlAdapter(&pane, painter));
  TRecordingDC dc;
  TCanvas canvas(&dc);
  DrawCellCaption(*adapter, canvas, {0, 0, 60, 20}, 0, false, false, false, false, true, true, false, false, false, 0,
                  2, "UF");
  const std::vector<std::string>& calls = dc.Calls();
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0], "FillRect 0,0,60,21 brush=" + std::to_string(RGB(248, 248, 248)));
  EXPECT_EQ(calls[1], "FillRect 59,0,60,21 brush=" + std::to_string(RGB(229, 229, 229)));
  // Only the background and the right line are tied to a place in the list, as they must come
  // first; the marks are looked up by their beginning, wherever they were recorded.
  auto has = [&](const std::string& prefix) {
    for (const std::string& call : calls)
      if (call.rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("Polygon 53,0 59,0 59,6"));  // the filter mark
  EXPECT_TRUE(has("TextOut 3,"));               // the caption, 3 pixels in
  EXPECT_TRUE(has("Polygon 50,9 56,9 53,12"));  // the drop button's arrow
}

// A caption wider than the room left of the drop button is cut there (with
// an ellipsis), not drawn on under the button and the filter mark.
TEST(CubeGridPainter, CaptionEndsBeforeTheDropButton) {
  TScrollableGraphicControl pane;
  IntfPtr<IPainter> painter(NewCOMObject<TCubeGridPainter>());
  IntfPtr<TGridControlAdapter> adapter(new TGridControlAdapter(&pane, painter));
  for (const char* caption : {"Valor", "Total", "Quantidade vendida"}) {
    for (const int width : {40, 60, 100}) {
      // A fresh recording for each width, so that a text drawn in a wider cell is not measured
      // against a narrower one.
      TRecordingDC dc;
      TCanvas canvas(&dc);
      DrawCellCaption(*adapter, canvas, {0, 0, width, 20}, 0, false, false, false, false, true, true, false, false,
                      false, 0, 2, caption);
      for (const std::string& call : dc.Calls()) {
        if (call.rfind("TextOut ", 0) != 0) continue;
        // A call reads TextOut x,y "text", and stoi stops at the comma. The text between the
        // quotes is what was drawn, ellipsis included, so its width is measured and not that of
        // the full caption.
        const int x = std::stoi(call.substr(8));
        const size_t open = call.find('"'), close = call.find('"', open + 1);
        const int drawn = canvas.TextWidth(call.substr(open + 1, close - open - 1));
        EXPECT_LE(x + drawn, width - 1 - kDropButtonWidth) << caption << " in " << width << ": " << call;
      }
    }
  }
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

// Cuts the colour off each recorded call, so that the tests compare places and texts only. A call
// without a colour stays whole: find returns npos, and substr then takes everything.
std::vector<std::string> ScaleCalls(const TRect& rect, const TAxisRange& range, bool compact) {
  TRecordingDC dc;
  TCanvas canvas(&dc);
  DrawRowValueScale(canvas, rect, range, compact);
  std::vector<std::string> calls;
  for (const std::string& call : dc.Calls()) calls.push_back(call.substr(0, call.find(" color=")));
  return calls;
}

// The smallest step is (max - min) / length * spacing, taken up to a round one: 1000 / 80 * 32 =
// 400 becomes 500, and 43000 / 400 * 40 = 4300 becomes 5000. Marks are multiples of the step
// inside the range, so -50 to 120 by 20s begins at -40. An empty range gives none.
TEST(GridNumberTexts, ScaleTicksAreRoundStepsFarEnoughApart) {
  struct Case {
    double min, max;
    int32_t length, spacing;
    std::vector<double> ticks;
  } cases[] = {
      {0, 305, 100, 32, {0, 100, 200, 300}},  // 97.6 a mark at least: a step of 100, not 101.7
      {0, 43000, 400, 40, {0, 5000, 10000, 15000, 20000, 25000, 30000, 35000, 40000}},
      {-50, 120, 170, 20, {-40, -20, 0, 20, 40, 60, 80, 100, 120}},
      {0, 1000, 80, 32, {0, 500, 1000}},
      {0, 1, 50, 10, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {0, 305, 21, 32, {}},  // a row lower than two lines
      {0, 0, 100, 10, {}},
      {5, 5, 100, 10, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = ScaleTicks(c.min, c.max, c.length, c.spacing);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.min << ".." << c.max << " " << ::testing::PrintToString(ticks);
    // Compared with a tolerance because multiples of 0.2 are not exact in binary.
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << c.max << " mark " << i;
  }
}

TEST(GridNumberTexts, RowValueScaleLabelsRoundMarksInsideItsBand) {
  // 80 pixels and lines of 13 (marks 32 apart at least): 0, 500 and 1000,
  // each label centred on its mark and kept inside the band; texts end 10
  // pixels in from the right (6 pixels a character); a tick at the inner mark.
  const std::vector<std::string> calls = ScaleCalls({0, 0, 50, 80}, {0, 1000, ""}, false);
  ASSERT_EQ(calls.size(), 7u) << ::testing::PrintToString(calls);
  EXPECT_EQ(calls[0].rfind("FillRect 0,0,50,80", 0), 0u) << calls[0];
  EXPECT_EQ(calls[1].rfind("Line 0,0 50,0", 0), 0u) << calls[1];
  EXPECT_EQ(calls[2].rfind("Line 49,0 49,80", 0), 0u) << calls[2];
  // The mark of 0 lies at y 80; centred, its label would start at 74 and run to 87, so it moves up
  // to 66 and ends at 79. The mark of 1000 at y 0 is pushed down to 1 in the same way. At 500
  // nothing is in the way: 40 - 13 / 2 = 34. Across, five characters take 30 pixels and end at 40,
  // so they start at 10.
  EXPECT_EQ(calls[3], "TextOut 22,66 \"0.0\"");
  EXPECT_EQ(calls[4], "TextOut 10,34 \"500.0\"");
  EXPECT_EQ(calls[5].rfind("Line 43,40 49,40", 0), 0u) << calls[5];
  EXPECT_EQ(calls[6], "TextOut 16,1 \"1.0k\"");
  // Rows lower than two marks: no number at all, which would read as the
  // row's value; compact has no line along the top.
  const std::vector<std::string> low = ScaleCalls({0, 0, 50, 21}, {0, 305, ""}, false);
  // What remains is the background and the two lines.
  EXPECT_EQ(low.size(), 3u) << ::testing::PrintToString(low);
  const std::vector<std::string> compact = ScaleCalls({0, 0, 50, 31}, {-5, 5, ""}, true);
  ASSERT_EQ(compact.size(), 2u) << ::testing::PrintToString(compact);
  EXPECT_EQ(compact[1].rfind("Line 49,0 49,31", 0), 0u) << compact[1];
  // A Brazilian reader's scale: the same places, a comma.
  TDisplayLocaleScope brazil("pt_BR");
  const std::vector<std::string> shown = ScaleCalls({0, 0, 50, 80}, {0, 1000, ""}, false);
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[4], "TextOut 10,34 \"500,0\"");
  EXPECT_EQ(shown[6], "TextOut 16,1 \"1,0k\"");
}

// A number ends at the cell's right inset, as a column of figures reads; a
// text starts at its left one.
TEST(CubeGridPainter, NumbersAreRightAlignedTextsLeftAligned) {
  // The cell spans 100 to 200 with insets of 3, so a number must end at 197 and a text must start
  // at 103. The number's start depends on its width, which is why its end is checked, and with two
  // lengths.
  TScrollableGraphicControl pane;
  IntfPtr<IPainter> painter(NewCOMObject<TCubeGridPainter>());
  IntfPtr<TGridControlAdapter> adapter(new TGridControlAdapter(&pane, painter));
  const struct {
    int32_t State;
    const char* Text;
    bool Right;
  } cases[] = {{kGridCellNumber, "42.750", true}, {kGridCellNumber, "7", true}, {0, "SP", false}};
  for (const auto& c : cases) {
    TRecordingDC dc;
    TCanvas canvas(&dc);
    DrawHeaderButton(*adapter, canvas, {100, 0, 200, 21}, c.State, 0, false, false, false, false, 1, 0, 1, c.Text);
    // Without this flag a painter that drew no text would pass, since the loop would have nothing
    // to check.
    bool found = false;
    for (const std::string& call : dc.Calls()) {
      if (call.rfind("TextOut ", 0) != 0) continue;
      found = true;
      const int x = std::stoi(call.substr(8));
      if (c.Right) EXPECT_EQ(x + canvas.TextWidth(c.Text), 200 - 3) << call;
      else EXPECT_EQ(x, 100 + 3) << call;
    }
    EXPECT_TRUE(found) << c.Text;
  }
}

}  // namespace

}  // namespace kuv
