#include <gtest/gtest.h>

#include "reports/model/rtf_to_html.h"

namespace kuv {
namespace {

constexpr const char* kFontTable = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Sans;}}";

TEST(RtfToHtml, ConvertsTheCasesOfTheFormat) {
  struct TCase {
    std::string rtf, html;
  };
  const TCase cases[] = {
      {"", ""},
      {std::string(kFontTable) + "\\deflang1046\\pard\\f0\\fs16 a\\b b\\plain\\par}",
       "<P><FONT FACE=\"Sans\"  SIZE=\"8\">a<B>b</B><br>"},
      // A font without a family word: the blank that ends "\f0" starts its name.
      {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\deflang1046\\pard\\f0\\fs16 a\\b b\\plain\\par}",
       "<P><FONT FACE=\"Tahoma\"  SIZE=\"8\">a<B>b</B><br>"},
      {"a < b > c & d \xE9", "<P>a &lt; b &gt; c &amp; d \xE9"},
      // A carriage return and line feed, "\par", a blank, then text.
      {"x\r\n\\par y", "<P>x<br><P>y"},
      // A line break ends a word's name, so the text after it stays.
      {"x\\par\r\nkept", "<P>x<br><P>kept"},
      {"{\\loch\nPlain }{\\loch\\b\\loch\nbold}", "<P>Plain <B>bold"},
      {"\\b0 a\\b0 b\\plain c", "<P><B>ab</B>c"},
      {"\\fi-360 um\\par{\\pntext x}dois\\par\\pard fim",
       "<UL>um<br><LI>dois<br></UL>fim"},
      {"\\qc meio\\par\\qr direita", "<P ALIGN=\"CENTER\">meio<br><P ALIGN=\"RIGHT\">direita"},
      {"{\\colortbl ;\\red255\\green0\\blue10;}\\cf1 vermelho\\cf0 preto",
       "<P><FONT  COLOR=\"#FF000A\" SIZE=\"12\">vermelho<FONT  COLOR=\"#000000\" SIZE=\"12\">preto"},
      // A word's name runs up to a blank, a digit, "-", ";" or a brace: "\tab." is no word.
      {"\\tab.x y\\tab z", "<P>y<tab>z"},
      {"\\'e9\\'4x\\\\\\{\\}", "<P>\xE9@\\{}"},
      {"a{\\*\\generator Writer {x}}b", "<P>ab"},
      // Style names, properties, list and page-style tables are no text.
      {"a{\\stylesheet{\\s0\\snext0 Normal;}{\\s1 Heading;}}b", "<P>ab"},
      {"a{\\info{\\title T}{\\author A}}{\\listtable{\\list{\\listlevel x}}}b", "<P>ab"},
      {"a{\\listoverridetable{\\listoverride\\ls1}}{\\rsidtbl \\rsid1}{\\pgdsctbl{\\pgdsc0 Default;}}b", "<P>ab"},
      {"\\unknownword7 texto", "<P>texto"},
      {"\\i it\\ul u\\plain .", "<P><I>it<U>u</I></U>."},
  };
  for (const TCase& c : cases) EXPECT_EQ(RtfToHtml(c.rtf), c.html) << c.rtf;
}

TEST(RtfToHtml, FontNamesAreEscapedAndLoseInnerGroups) {
  EXPECT_EQ(RtfToHtml("{\\fonttbl{\\f0\\fnil A&B \"<x>\";}{\\f1\\fswiss Liberation Sans{\\*\\falt Arial};}}"
                      "\\f1 a\\f0 b"),
            "<P><FONT FACE=\"Liberation Sans\"  SIZE=\"12\">a<FONT FACE=\"A&amp;B &quot;&lt;x&gt;&quot;\"  SIZE=\"12\">b");
}

TEST(RtfToHtml, PlainEndsAColourInForce) {
  EXPECT_EQ(RtfToHtml("{\\colortbl ;\\red0\\green0\\blue160;}\\cf1 azul\\plain  preto"),
            "<P><FONT  COLOR=\"#0000A0\" SIZE=\"12\">azul<FONT  COLOR=\"#000000\" SIZE=\"12\"> preto");
}

TEST(RtfToHtml, OpenStylesCarryIntoTheNextParagraph) {
  EXPECT_EQ(RtfToHtml("\\b um\\par dois"), "<P><B>um<br></B><P><B>dois");
}

TEST(RtfToHtml, TruncatedAndUnbalancedTextsConvertWithoutFailing) {
  for (const char* rtf : {"\\", "\\'", "\\'4", "}}}a", "{\\*", "{\\fonttbl{\\f0", "{\\fonttbl{\\f0 x", "\\fs"})
    EXPECT_NO_THROW(RtfToHtml(rtf)) << rtf;
  EXPECT_EQ(RtfToHtml("}}}a"), "<P>a");
}

}  // namespace
}  // namespace kuv
