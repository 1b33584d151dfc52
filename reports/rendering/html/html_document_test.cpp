/*
 * Compares the HTML writer's output with complete expected strings, from a single border or font
 * declaration up to the lines of a two-page document. Because whole strings are compared, the
 * order of the declarations and every blank between them are part of what is fixed here. The
 * objects are filled in directly, without a report preview, and what a test does not set keeps the
 * defaults of the model's structs.
 */
#include "reports/rendering/html/html_document.h"

#include <gtest/gtest.h>

#include "platform/text/cp1252.h"
#include "platform/values/separators_fixture.h"

namespace kuv::Reports::Html {
namespace {

// Height and width stay 0, no border side is set and the background stays white, so none of these
// is written. The double blanks arise where one declaration's trailing blank meets the next one's
// leading blank.
TEST(HtmlDocument, ATextTagHasPositionFontAndLeftPaddingOnly) {
  TTag tag;
  // Byte E1 is 225, which the entity table turns into &aacute;.
  tag.Caption = "Ol\xE1";
  tag.Style.Font.Font.Name = "Arial";
  tag.Style.Font.Font.Size = 10;
  tag.Style.Left = 10;
  tag.Style.Top = 20.5L;
  EXPECT_EQ(tag.CodeHTML(),
            "<Div style=\"position: absolute;  z-index: 1;  left: 10.000000000000000px;  top: 20.500000000000000px; "
            " overflow:auto; font: normal normal normal 10pt  Arial;text-align: left; padding-left: 3px;\">Ol&aacute;"
            "</Div>");
}

// The sides are switched on as left, top and bottom but come out as top, bottom, left, since the
// writer walks its own fixed list of sides.
TEST(HtmlDocument, ABoxWritesBordersInSideOrderThenSizesBackgroundAndFont) {
  TTag tag;
  TStyle& style = tag.Style;
  style.Left = 1;
  style.Top = 2;
  style.Height = 3;
  style.Width = 4;
  style.OverFlow = TOverFlow::ofHidden;
  // Red sits in the lowest byte of the colour value, so HtmlColor reads the bytes from low to high
  // and gives #1234AB, not #AB3412.
  style.Background = RGB(0x12, 0x34, 0xAB);
  style.Border.Width = TBorderWidth::bwLength;
  style.Border.Left = style.Border.Top = style.Border.Bottom = true;
  style.Font.Font = {"Times New Roman", 12, true, true, clBlack};
  style.Text.Align = TTextAlign::taCenter;
  tag.Caption = "x";
  EXPECT_EQ(tag.CodeHTML(),
            "<Div style=\"position: absolute; border-top:solid 1px #000000;border-bottom:solid 1px #000000;"
            "border-left:solid 1px #000000; z-index: 1;  left: 1.000000000000000px;  top: 2.000000000000000px; "
            " height: 3.000000000000000px;  width: 4.000000000000000px;  overflow:hidden; "
            " background-color: #1234AB; font: italic normal bold 12pt  Times New Roman;text-align: center;\">x</Div>");
}

// The enum values index the word tables, so an enumerator moved without its word would show up
// here: styles 0, 3 and 9 must give none, dashed and outset. A side with style none is still
// written, because only the side's flag decides that.
TEST(HtmlDocument, WordsOfTheValueTables) {
  TBorder border;
  border.Right = true;
  border.Color = RGB(255, 0, 0);
  const std::pair<TBorderStyle1, TBorderWidth> cases[] = {{TBorderStyle1::bsNone, TBorderWidth::bwThin},
                                                           {TBorderStyle1::bsDashed, TBorderWidth::bwMedium},
                                                           {TBorderStyle1::bsOutset, TBorderWidth::bsThick}};
  const char* expected[] = {"border-right:none thin #FF0000;", "border-right:dashed medium #FF0000;",
                            "border-right:outset thick #FF0000;"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    border.Style = cases[i].first;
    border.Width = cases[i].second;
    EXPECT_EQ(border.CodeHTML(), expected[i]);
  }
  EXPECT_EQ(TText{TTextAlign::taRight}.CodeHTML(), "text-align: right;");
  EXPECT_EQ(TText{TTextAlign::taJustify}.CodeHTML(), "text-align: justify;");
  EXPECT_EQ(HtmlColor(clWindowText), "#000000") << "system colours resolve first";
}

TEST(HtmlDocument, TextColourFollowsTheFontUnlessBlack) {
  THtmlFont font;
  font.Font.Name = "Arial";
  font.Font.Size = 10;
  font.Font.Color = RGB(0, 0x80, 0xFF);
  EXPECT_EQ(font.CodeHTML(), "font: normal normal normal 10pt  Arial; color: #0080FF; ");
  // The writer compares the colour with black after resolving it, so a system colour that resolves
  // to black adds no colour declaration either.
  font.Font.Color = clWindowText;
  EXPECT_EQ(font.CodeHTML(), "font: normal normal normal 10pt  Arial;");
}

// Each byte is converted once and on its own. An entity already in the caption is therefore
// escaped as plain text, &amp; becoming &amp;amp;, and quotes stay as they are because a caption
// is element content, not an attribute.
TEST(HtmlDocument, CaptionsConvertTheAccentTableAndEscapeMarkup) {
  const std::pair<std::string, std::string> cases[] = {
      {"S\xE3o Jo\xE3o", "S&atilde;o Jo&atilde;o"},
      {"a\xE7\xE3o \xC9", "a&ccedil;&atilde;o &Eacute;"},
      {"\xC0\xFC", "&Agrave;&uuml;"},
      {"\xF1 \x80 \xE8", "\xF1 \x80 \xE8"},  // outside the table: unchanged
      {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
      {"<script>&amp;", "&lt;script&gt;&amp;amp;"},
      {"\"aspas\" 'simples'", "\"aspas\" 'simples'"},
      {"", ""},
  };
  for (const auto& [caption, written] : cases) EXPECT_EQ(CaptionEntities(caption), written) << caption;
}

TEST(HtmlDocument, AFontNameCannotLeaveTheStyleAttribute) {
  THtmlFont font;
  font.Font.Size = 10;
  // The name is written between the double quotes of the style attribute, so its own quotes have
  // to become &quot; or they would end that attribute early.
  font.Font.Name = "Arial\" onmouseover=\"x<y&z";
  EXPECT_EQ(font.CodeHTML(), "font: normal normal normal 10pt  Arial&quot; onmouseover=&quot;x&lt;y&amp;z;");
}

class HtmlNumbers : public SeparatorsTest {};

TEST_F(HtmlNumbers, FifteenDecimalsWithAPointWhateverTheSeparator) {
  SetDecimalSeparator(',');
  // Fifteen decimals are written but only 15 significant digits are kept: 793.7007874015748 rounds
  // to 793.700787401575 and zeros fill the remaining three places.
  EXPECT_EQ(HtmlNumber(793.7007874015748L), "793.700787401575000");
  EXPECT_EQ(HtmlNumber(5), "5.000000000000000");
  EXPECT_EQ(HtmlNumber(0.1L), "0.100000000000000");
}

// The first page lies at 5 and the second at 5 + 1122.5 = 1127.5; the last page's height moves
// nothing.
TEST(HtmlDocument, PagesStackFromFiveByTheirHeights) {
  THtml html;
  html.Pages.resize(2);
  html.Pages[0].Height = 1122.5L;
  html.Pages[0].Width = 793;
  html.Pages[1].Height = 10;
  html.Pages[1].Width = 20;
  // Only the caption is set, so the tag shows the defaults: z-index 1, automatic overflow and 8
  // point Tahoma.
  html.Pages[1].Tags.emplace_back().Caption = "p2";
  const std::vector<std::string> expected{
      "<Html>",
      "<head>",
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">",
      "</head>",
      "  <body>",
      "<div style=\"position: relative; top: 5.000000000000000px; width: 793.000000000000000px;\">",
      "</Div>",
      "<div style=\"position: relative; top: 1127.500000000000000px; width: 20.000000000000000px;\">",
      "<Div style=\"position: absolute;  z-index: 1;  overflow:auto; font: normal normal normal 8pt  Tahoma;"
      "text-align: left; padding-left: 3px;\">p2</Div>",
      "</Div>",
      "  </body>",
      "</Html>"};
  EXPECT_EQ(html.CodeHTML(), expected);
}

}  // namespace
}  // namespace kuv::Reports::Html
