/*
 * Checks the RTF writer and reader against each other and against outside forms. One sample with
 * two fonts, two colours, two alignments and the characters that need escaping is compared with
 * RTF written by hand, passed through RtfToHtml and read back. Further tests feed the reader RTF
 * with nested groups and skipped destinations, and input that is cut short or has unbalanced
 * braces.
 */
#include "reports/items/textflow/rich_text_rtf.h"

#include <gtest/gtest.h>

#include "reports/model/rtf_to_html.h"

namespace kuv::Reports {
namespace {

TCanvasFont Font(const char* name, int points, TColor color = clBlack, bool bold = false, bool italic = false) {
  TCanvasFont font;
  font.Name = name;
  font.Points = points;
  font.Color = color;
  font.Bold = bold;
  font.Italic = italic;
  return font;
}

// "Total: «valor»" in Arial 10 with "valor" bold red, then a centred "fim;"
// in Tahoma 8.
TRichText Sample() {
  TRichText content;
  const TCanvasFont plain = Font("Arial", 10), strong = Font("Arial", 10, clRed, true);
  // The positions follow from the lengths: "Total: " and the marked word take 7 characters each,
  // so the mark lands at 14 and the second paragraph starts at 15.
  content.Replace(0, 0, "Total: ", plain);
  content.Replace(7, 0, "\xAB" "valor\xBB", strong);
  content.Replace(14, 0, "\r", strong);  // a paragraph mark takes the format typed before it
  content.Replace(15, 0, "fim;{\\}\xE9\t", Font("Tahoma", 8, clBlack, false, true));
  // Entry 1 exists only once the mark has been inserted.
  content.Alignments[1] = TParaAlignment::paCenter;
  return content;
}

// The layout table at the top of rich_text_rtf.h, written out by hand.
TEST(RichTextRtf, WritesTheFormOfItsTable) {
  EXPECT_EQ(WriteRichTextRtf(Sample()),
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Tahoma;}}\n"
            "{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n"
            "\\deflang1046"
            "\\pard\\plain\\f0\\fs20\\cf0 Total: \\plain\\f0\\fs20\\cf1\\b \\'abvalor\\'bb\n\\par "
            "\\pard\\qc\\plain\\f1\\fs16\\cf0\\i fim\\'3b\\{\\\\\\}\\'e9\\tab \n\\par }");
  // Content without text still has one paragraph, so one \pard and one \par are written after two
  // empty tables.
  EXPECT_EQ(WriteRichTextRtf(TRichText()), "{\\rtf1\\ansi\\deff0{\\fonttbl}\n{\\colortbl}\n\\deflang1046\\pard\n\\par }");
}

TEST(RichTextRtf, RtfToHtmlReadsTheWrittenForm) {
  EXPECT_EQ(RtfToHtml(WriteRichTextRtf(Sample())),
            "<P><FONT FACE=\"Arial\" COLOR=\"#000000\" SIZE=\"10\">Total: "
            "<FONT FACE=\"Arial\" COLOR=\"#FF0000\" SIZE=\"10\"><B>\xAB" "valor\xBB<br></B>"
            // "\plain" ends the colour, so the font is written once more before the next.
            "<P ALIGN=\"CENTER\"><FONT FACE=\"Arial\" COLOR=\"#000000\" SIZE=\"10\">"
            "<FONT FACE=\"Tahoma\" COLOR=\"#000000\" SIZE=\"8\"><I>fim;{\\}\xE9<tab><br>");
}

TEST(RichTextRtf, ReadsTheWrittenFormBack) {
  const TRichText sample = Sample();
  // The base font matches nothing in the sample, so a format the reader failed to take from the
  // RTF would show as a difference.
  EXPECT_EQ(ReadRichTextRtf(WriteRichTextRtf(sample), Font("Courier", 9)), sample);
  TRichText empty;
  EXPECT_EQ(ReadRichTextRtf("", Font("Courier", 9)), empty);
}

// Group-scoped formats, a colour table with its automatic entry, Unicode
// with substitutes, and destinations that hold no text, as other writers
// put them.
TEST(RichTextRtf, ReadsOtherWritersForms) {
  // Blue is not in the colour table below, so a character that has it must have taken it from
  // base.
  const TCanvasFont base = Font("Courier", 9, RGB(0, 0, 255));
  const TRichText content = ReadRichTextRtf(
      "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Liberation Sans{\\*\\falt Arial};}}\r\n"
      "{\\colortbl;\\red0\\green128\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}"
      "{\\*\\generator W;}\\pard\\plain \\qr\\fs24 {a{\\b b}\\cf1 c}\\i0 d\\u233\\'e9{\\listtext \\'95\\tab}"
      "\\ul e\\ulnone\\par\r\n\\pard\\f0 f\\line g\\~h\\par}",
      base);
  EXPECT_EQ(content.Text, "ab" "cd\xE9" "e\rf\rg\xA0h");
  ASSERT_EQ(content.Formats.size(), content.Text.size());
  EXPECT_EQ(content.Formats[0].Name, "Liberation Sans");
  EXPECT_EQ(content.Formats[0].Points, 12);
  EXPECT_FALSE(content.Formats[0].Bold);
  EXPECT_TRUE(content.Formats[1].Bold);
  EXPECT_EQ(content.Formats[2].Color, RGB(0, 128, 0));
  EXPECT_EQ(content.Formats[3].Color, base.Color) << "the colour ended with its group";
  EXPECT_TRUE(content.Formats[5].Underline);
  EXPECT_EQ(content.Formats[7].Name, "Times");
  EXPECT_EQ(content.Alignments,
            (std::vector<TParaAlignment>{TParaAlignment::paRight, TParaAlignment::paLeft, TParaAlignment::paLeft}));
}

TEST(RichTextRtf, DeepAndBrokenInputReadsWithoutFailing) {
  const TCanvasFont base = Font("Arial", 10);
  // The "x" lies far below the depth limit of 200, so it is skipped with its group.
  EXPECT_EQ(ReadRichTextRtf(std::string(100000, '{') + "x" + std::string(100000, '}'), base).Text, "");
  // Surplus closing braces and a group left open cost no text.
  EXPECT_EQ(ReadRichTextRtf("{a{b}}}}c{", base).Text, "abc");
  // Control words cut off at each stage, a colour part above 255, and \cf indexes past the table
  // and below zero.
  for (const char* rtf : {"\\", "\\'", "\\'4", "\\u", "\\u-3", "\\fs", "{\\colortbl\\red999;}\\cf1 x", "\\cf-1 y"})
    EXPECT_NO_THROW(ReadRichTextRtf(rtf, base)) << rtf;
}

}  // namespace
}  // namespace kuv::Reports
