#include "client/ui/html/simple_html_renderer.h"

#include <gtest/gtest.h>

#include <map>

#include "client/ui/html/canvas_adapter.h"
#include "client/ui/html/draw_html_text.h"
#include "platform/core/exception.h"
#include "platform/graphics/recording_dc.h"
#include "platform/values/value_errors.h"
#include "platform/values/variant.h"

namespace kuv {
namespace {

// The recording context's fixed metrics: 6 pixels a character, lines 13
// high, ascent 10, in every font.
const TCanvasFont kBase{{"Sans", 8}, clBlack};

// "x,y text" of every word drawn, joined by "|".
std::string WordsOf(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& call : calls) {
    const size_t quote = call.find('"');
    const std::string place = call.substr(8, quote - 9);
    const std::string text = call.substr(quote + 1, call.find("\" color=") - quote - 1);
    out += (out.empty() ? "" : "|") + place + " " + text;
  }
  return out;
}

struct TRecordingSetup {
  TRecordingDC dc;
  TCanvas canvas{&dc};
  THTMLRendererVCLCanvasAdapter adapter{canvas};
  TSimpleHtmlRenderer renderer;
};

std::string LaidOut(const std::string& html, int width) {
  TRecordingSetup s;
  TRect rect{0, 0, width, 1000};
  DrawHtmlText(s.canvas, html, kBase, false, rect);
  return WordsOf(s.dc.Calls());
}

TEST(SimpleHtmlRenderer, PlacesWordsByTheFixedMetrics) {
  struct {
    const char* html;
    int width;
    const char* words;
  } cases[] = {
      {"a&amp;b &#65; &NBSP;", 200, "0,0 a&b|18,0  |24,0 A|30,0  |36,0 &nbsp;"},
      {"ab\r\ncd", 200, "0,0 ab\r\ncd"},  // line breaks do not separate words
      {"aaa bbb ccc", 30, "0,0 aaa|18,0  |0,13 bbb|18,13  |0,26 ccc"},
      // words written together wrap together, back to the last space
      {"aa b<b>cc</b>dd", 40, "0,0 aa|12,0  |0,13 b|6,13 cc|18,13 dd"},
      {"abcdef", 10, "0,0 abcdef"},  // the first word of a line is never wrapped
      {"aaaa b", 24, "0,0 aaaa|0,13  |6,13 b"},  // a space that does not fit opens the next line
      {"<tab><tab>a", 200, "96,0 a"},
      {"abcdefgh<tab>x", 200, "0,0 abcdefgh|48,0 x"},  // x on a stop not yet used stays
      {"abcdefghi<tab>x", 200, "0,0 abcdefghi|96,0 x"},
      {"ab<tab>c<br><tab>d", 200, "0,0 ab|48,0 c|48,13 d"},  // a break starts the stops again
      {"<br>a", 200, "0,13 a"},
      {"a<br><br>b", 200, "0,0 a|0,26 b"},
      {"<p align=\"CENTER\">abc<p>de", 60, "21,0 abc|0,13 de"},
      {"<P ALIGN=\"right\">ab</p>", 60, "48,0 ab"},
      {"<p align=\"center\">a b<p align=\"left\">c", 60, "21,0 a|27,0  |33,0 b|0,13 c"},
      {"<x y=\"1\">a<unknown/> b", 200, "0,0 a|6,0  |12,0 b"},  // other tags are skipped
      {"<p align=\"center\" >a", 60, "27,0 a"},
      // a tag name runs to a space or ">": "br/" is unknown, "<br />" breaks and leaves "/"
      {"a<br/>b", 200, "0,0 a|6,0 b"},
      {"a<br />b", 200, "0,0 a|0,13 /|6,13 b"},
  };
  for (const auto& c : cases) EXPECT_EQ(LaidOut(c.html, c.width), c.words) << c.html;
}

// Joined, a line is one text per run of touching words in one font: a
// font change, a tab gap or a new line starts another run.
TEST(SimpleHtmlRenderer, JoinedWordsDrawOneTextPerRun) {
  struct {
    const char* html;
    int width;
    const char* words;
    int right;  // the widest edge, as word by word
  } cases[] = {
      {"aa bb cc", 200, "0,0 aa bb cc", 48},
      {"aa bb cc", 40, "0,0 aa bb |0,13 cc", 36},
      {"aa <b>bb</b> cc", 200, "0,0 aa |18,0 bb|30,0  cc", 48},
      {"aa<tab>bb cc", 200, "0,0 aa|48,0 bb cc", 78},
      {"<p align=\"right\">a b", 60, "42,0 a b", 60},
  };
  for (const auto& c : cases) {
    TRecordingSetup s;
    s.renderer.SetJoinWords(true);
    s.renderer.SetText(c.html, kBase);
    TRect rect{0, 0, c.width, 1000};
    EXPECT_TRUE(s.renderer.RenderTo(s.adapter, rect, false, false));
    EXPECT_EQ(WordsOf(s.dc.Calls()), c.words) << c.html;
    EXPECT_EQ(rect.Right, c.right) << c.html;
  }
}

TEST(SimpleHtmlRenderer, FontTagsPushAndPopWithoutMatching) {
  TRecordingSetup s;
  TRect rect{0, 0, 300, 100};
  DrawHtmlText(s.canvas,
               "a<b>b<i>c</b>d</i>e<font color=\"#FF8000\" size=\"x\" face=\"Mono\">f<font color=\"#F00\">g</font>"
               "</font><u>h",
               kBase, false, rect);
  EXPECT_EQ(s.dc.Calls(), (std::vector<std::string>{
                              "TextOut 0,0 \"a\" color=0 font=Sans,8",
                              "TextOut 6,0 \"b\" color=0 font=Sans,8,bold",
                              "TextOut 12,0 \"c\" color=0 font=Sans,8,bold,italic",
                              "TextOut 18,0 \"d\" color=0 font=Sans,8,bold",  // </b> popped what <i> pushed
                              "TextOut 24,0 \"e\" color=0 font=Sans,8",
                              "TextOut 30,0 \"f\" color=33023 font=Mono,8",  // red 255, green 128, blue 0
                              "TextOut 36,0 \"g\" color=33023 font=Mono,8",  // three digits: unchanged
                              "TextOut 42,0 \"h\" color=0 font=Sans,8,underline",
                          }));
}

// Metrics that follow the font size, so that words of two sizes share a base line.
class TSizedCanvas : public IHTMLRendererCanvas {
 public:
  void SetFont(const TCanvasFont& font) override { font_ = font; }
  TCanvasFont& GetFont() override { return font_; }
  void GetTextMetrics(TTextMetric& metrics) override { metrics = {font_.Points + 4, font_.Points}; }
  void TextExtent(const std::string& text, TPoint& size) override {
    size = {int32_t(text.size()) * font_.Points / 2, font_.Points + 4};
  }
  void TextOut(int32_t x, int32_t y, const std::string& text) override {
    drawn.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
  }
  std::vector<std::string> drawn;

 private:
  TCanvasFont font_;
};

TEST(SimpleHtmlRenderer, WordsOfOneLineShareTheLargestAscentAsBaseLine) {
  TSizedCanvas canvas;
  TRect rect{0, 0, 200, 100};
  DrawHtmlTextOnCanvasIntf(canvas, "<font size=\"20\">Big</font> sm<br>x", kBase, false, rect);
  // Big: ascent 20, width 30, height 24; the small words: ascent 8, 4 a character.
  EXPECT_EQ(canvas.drawn, (std::vector<std::string>{"0,0 Big", "30,12  ", "34,12 sm", "0,24 x"}));
  EXPECT_EQ(rect, (TRect{0, 0, 42, 36}));
}

TEST(SimpleHtmlRenderer, AFlowContinuesInTheNextRectangleInItsFonts) {
  TRecordingSetup s;
  s.renderer.SetText("aaa <b>bbb ccc</b> ddd", kBase);
  TRect first{0, 0, 30, 13};
  EXPECT_FALSE(s.renderer.RenderTo(s.adapter, first, true, false));
  EXPECT_EQ(first, (TRect{0, 0, 24, 13}));
  EXPECT_EQ(WordsOf(s.dc.Calls()), "0,0 aaa|18,0  ");
  s.dc.ClearCalls();
  TRect second{100, 200, 130, 300};
  EXPECT_TRUE(s.renderer.RenderTo(s.adapter, second, true, false));
  EXPECT_EQ(s.dc.Calls(), (std::vector<std::string>{
                              "TextOut 100,200 \"bbb\" color=0 font=Sans,8,bold",
                              "TextOut 118,200 \" \" color=0 font=Sans,8,bold",
                              "TextOut 100,213 \"ccc\" color=0 font=Sans,8,bold",
                              "TextOut 118,213 \" \" color=0 font=Sans,8",
                              "TextOut 100,226 \"ddd\" color=0 font=Sans,8",
                          }));
  EXPECT_EQ(second, (TRect{100, 200, 124, 239}));
}

TEST(SimpleHtmlRenderer, PendingBreaksAndTooSmallRectanglesPlaceNothing) {
  TRecordingSetup s;
  s.renderer.SetText("abc<br><br>d", kBase);
  TRect tiny{0, 0, 100, 5};
  EXPECT_FALSE(s.renderer.RenderTo(s.adapter, tiny, true, false));
  EXPECT_EQ(tiny.Bottom, 0);
  EXPECT_TRUE(s.dc.Calls().empty());
  TRect oneLine{0, 0, 100, 20};
  EXPECT_FALSE(s.renderer.RenderTo(s.adapter, oneLine, true, false));  // the empty line does not fit
  EXPECT_EQ(WordsOf(s.dc.Calls()), "0,0 abc");
  EXPECT_EQ(oneLine.Bottom, 13);
  s.dc.ClearCalls();
  TRect rest{0, 50, 100, 100};
  EXPECT_TRUE(s.renderer.RenderTo(s.adapter, rest, true, false));
  EXPECT_EQ(WordsOf(s.dc.Calls()), "0,63 d");
}

// Lines 13 high: with a page of 12 no line could ever fit, so each goes
// where it stands, a word and an empty line alike; with a page of 13 they
// wait for the next rectangle.
TEST(SimpleHtmlRenderer, LinesTallerThanAPageAreDrawnPastTheBottom) {
  const struct {
    int32_t page;
    bool done;
    const char* words;
    int32_t bottom;
  } cases[] = {{12, true, "0,0 abc|0,26 d", 39}, {13, false, "", 0}, {0, false, "", 0}};
  for (const auto& c : cases) {
    TRecordingSetup s;
    s.renderer.SetText("abc<br><br>d", kBase);
    s.renderer.SetPageHeight(c.page);
    TRect tiny{0, 0, 100, 5};
    EXPECT_EQ(s.renderer.RenderTo(s.adapter, tiny, true, false), c.done) << c.page;
    EXPECT_EQ(WordsOf(s.dc.Calls()), c.words) << c.page;
    EXPECT_EQ(tiny.Bottom, c.bottom) << c.page;
  }
}

TEST(SimpleHtmlRenderer, MeasuringLaysOutTheSameWithoutDrawing) {
  for (bool measureOnly : {false, true}) {
    TRecordingSetup s;
    TRect rect{0, 0, 40, 1000};
    DrawHtmlText(s.canvas, "<p align=\"right\">one two three", kBase, measureOnly, rect);
    EXPECT_EQ(rect, (TRect{0, 0, 40, 39}));
    EXPECT_EQ(s.dc.Calls().empty(), measureOnly);
  }
}

class TMapVariables : public IHTMLVariables {
 public:
  std::map<std::string, std::string> values;
  void GetValue(const std::string& name, Variant& value) override {
    auto found = values.find(name);
    if (found == values.end()) throw Exception("no " + name);
    value = Variant(found->second);
  }
};

TEST(SimpleHtmlRenderer, VariablesAreReadAsIfWrittenInTheText) {
  TMapVariables variables;
  variables.values = {{"three", "a b c"}, {"bold", "<b>v</b>"}, {"self", "${self}"}, {"none", ""}};
  struct {
    const char* html;
    bool withSource;
    const char* words;
  } cases[] = {
      {"${three}", true, "0,0 a|6,0  |12,0 b|18,0  |24,0 c"},
      {"${missing}", true, "0,0 ${missing}"},  // a raising source leaves the word
      {"${three}", false, "0,0 ${three}"},
      {"${self} x", true, "0,0 ${self}|42,0  |48,0 x"},  // inserted text is not looked up again
      {"a ${none} b", true, "0,0 a|6,0  |12,0  |18,0 b"},
  };
  for (const auto& c : cases) {
    TRecordingSetup s;
    TRect rect{0, 0, 200, 100};
    DrawHtmlTextEx(s.canvas, c.html, kBase, false, rect, c.withSource ? &variables : nullptr);
    EXPECT_EQ(WordsOf(s.dc.Calls()), c.words) << c.html;
  }
  TRecordingSetup s;
  TRect rect{0, 0, 200, 100};
  DrawHtmlTextEx(s.canvas, "${bold} w", kBase, false, rect, &variables);
  EXPECT_EQ(s.dc.Calls(), (std::vector<std::string>{"TextOut 0,0 \"v\" color=0 font=Sans,8,bold",
                                                    "TextOut 6,0 \" \" color=0 font=Sans,8",
                                                    "TextOut 12,0 \"w\" color=0 font=Sans,8"}));
}

TEST(SimpleHtmlRenderer, SyntaxErrorsRaiseTheirMessages) {
  struct {
    const char* html;
    const char* message;
  } cases[] = {
      {"<font bold>x", "Expected attribute value"},
      {"<font color=\"red>x", "Unterminated attribute value"},
      {"<p align=\"x>", "Unterminated attribute value"},
      {"<font color=\"#GG0000\">x", "'$GG' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    TRecordingSetup s;
    TRect rect{0, 0, 200, 100};
    try {
      DrawHtmlText(s.canvas, c.html, kBase, false, rect);
      ADD_FAILURE() << c.html;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(SimpleHtmlRenderer, SpacesOverAClearBrushAreDrawnOnlyWhenUnderlined) {
  TRecordingSetup s;
  s.canvas.Brush.Style = TBrushStyle::bsClear;
  TRect rect{0, 0, 200, 100};
  DrawHtmlText(s.canvas, "a b <u>c d</u>", kBase, false, rect);
  EXPECT_EQ(WordsOf(s.dc.Calls()), "0,0 a|12,0 b|24,0 c|30,0  |36,0 d");
}

// Any text lays out or raises one of the renderer's errors, in few steps.
TEST(SimpleHtmlRenderer, ArbitraryTextNeverCrashes) {
  const std::string alphabet = "<>/=\"&;# abp\r\nfontcolorsizetabr${}";
  uint32_t seed = 7;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = int(seed % 40);
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 8) % alphabet.size()];
    }
    TRecordingSetup s;
    TMapVariables variables;
    variables.values = {{"", "${}"}, {"a", "<b>${a}"}};
    s.renderer.SetVariables(&variables);
    try {
      s.renderer.SetText(text, kBase);
      bool done = false;
      for (int page = 0; page < 100 && !done; ++page) {
        TRect rect{0, 0, 30, 26};
        done = s.renderer.RenderTo(s.adapter, rect, true, false);
      }
      EXPECT_TRUE(done) << text;  // every page places something
    } catch (const Exception&) {
    }
  }
}

}  // namespace
}  // namespace kuv
