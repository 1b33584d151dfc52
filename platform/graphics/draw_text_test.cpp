/*
 * Checks how DrawText lays out text under its format flags and what it does to the rectangle and
 * the clip. A table runs each string through a recording context and compares the recorded calls
 * and the returned height. The second test measures without drawing, then looks at real pixels to
 * see whether text leaves its rectangle.
 */
#include <gtest/gtest.h>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

// Recorded with fixed metrics: 6 pixels a character, 13 a line.
TEST(DrawTextTest, LayoutByFormatFlags) {
  struct Case {
    const char* text;
    TRect rect;
    uint32_t format;
    std::vector<std::string> calls;
    // Counted from the rectangle's top to the bottom of the text, not the text's own height:
    // bottom-aligned "ab" starts at 27 and gives 27 + 13 = 40, while centred it starts at 13 and
    // gives 26.
    int height;
  } cases[] = {
      {"ab", {0, 0, 60, 40}, DT_LEFT, {"TextOut 0,0 \"ab\""}, 13},
      {"ab", {0, 0, 60, 40}, DT_CENTER | DT_SINGLELINE | DT_VCENTER, {"TextOut 24,13 \"ab\""}, 26},
      {"ab", {0, 0, 60, 40}, DT_RIGHT | DT_SINGLELINE | DT_BOTTOM, {"TextOut 48,27 \"ab\""}, 40},
      {"ab\ncd", {0, 0, 60, 40}, DT_LEFT, {"TextOut 0,0 \"ab\"", "TextOut 0,13 \"cd\""}, 26},
      {"ab\ncd", {0, 0, 60, 40}, DT_SINGLELINE, {"TextOut 0,0 \"ab cd\""}, 13},
      {"one two three", {0, 0, 50, 60}, DT_WORDBREAK,
       {"TextOut 0,0 \"one two\"", "TextOut 0,13 \"three\""}, 26},
      {"abcdefghij", {0, 0, 30, 20}, DT_WORDBREAK, {"TextOut 0,0 \"abcdefghij\""}, 13},  // a long word stands alone
      {"abcdefghij", {0, 0, 30, 20}, DT_WORDBREAK | DT_EDITCONTROL,
       {"TextOut 0,0 \"abcde\"", "TextOut 0,13 \"fghij\""}, 26},
      {"abcdefghij", {0, 0, 40, 20}, DT_END_ELLIPSIS, {"TextOut 0,0 \"abc...\""}, 13},
      {"&Save && go", {0, 0, 90, 20}, 0, {"TextOut 0,0 \"Save & go\""}, 13},
      {"&Save", {0, 0, 90, 20}, DT_NOPREFIX, {"TextOut 0,0 \"&Save\""}, 13},
      {"", {0, 0, 90, 20}, 0, {}, 13},
      {"a\tbc\td", {0, 0, 90, 20}, DT_EXPANDTABS, {"TextOut 0,0 \"a       bc      d\""}, 13},
      {"a\tb", {0, 0, 90, 20}, 0, {"TextOut 0,0 \"a\tb\""}, 13},
  };
  for (const Case& c : cases) {
    TRecordingDC dc;
    TRect rect = c.rect;
    EXPECT_EQ(dc.DrawText(c.text, rect, c.format), c.height) << c.text;
    std::vector<std::string> calls;
    // Cuts off the colour part of the call; without one, find gives npos and the call stays whole.
    for (const std::string& call : dc.Calls()) calls.push_back(call.substr(0, call.find(" color=")));
    EXPECT_EQ(calls, c.calls) << c.text;
    EXPECT_EQ(rect, c.rect);
  }
}

TEST(DrawTextTest, CalcRectMeasuresWithoutDrawingAndClipsUnlessTold) {
  TRecordingDC dc;
  TRect rect{5, 5, 10, 10};
  EXPECT_EQ(dc.DrawText("abc\nde", rect, DT_CALCRECT), 26);
  EXPECT_EQ(rect, (TRect{5, 5, 23, 31}));
  EXPECT_TRUE(dc.Calls().empty());


  TCairoDC pixels(40, 20);
  for (uint32_t format : {0u, unsigned(DT_NOCLIP)}) {
    pixels.State().Brush.Color = clWhite;
    pixels.FillRect({0, 0, 40, 20});
    // Without a background box, only the glyphs can change the white beyond column 8.
    pixels.State().BkMode = TBkMode::bmTransparent;
    TRect narrow{0, 0, 8, 20};
    pixels.DrawText("WWWW", narrow, format);
    bool beyond = false;
    for (int y = 0; y < 20; ++y)
      for (int x = 8; x < 40; ++x) beyond = beyond || pixels.GetPixel(x, y) != clWhite;
    EXPECT_EQ(beyond, format == DT_NOCLIP);
    EXPECT_FALSE(pixels.State().Clipped);
  }
}

}  // namespace
}  // namespace kuv
