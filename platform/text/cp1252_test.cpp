#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

#include "platform/text/ansi_case.h"

using namespace kuv;

TEST(Cp1252, LiteralIsConvertedAtCompileTime) {
  constexpr std::string_view s = "Implementação"_w;
  static_assert(s.size() == 13);
  EXPECT_EQ(s, "Implementa\xE7\xE3o");
  EXPECT_EQ("€ “x”"_w, "\x80 \x93x\x94");
}

TEST(Cp1252, Utf8EdgesRoundTrip) {
  std::string all;
  for (int c = 1; c < 256; ++c)
    if (c < 0x80 || c >= 0xA0 || cp1252_detail::kHigh[c - 0x80] != 0) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");    // no Windows-1252 byte
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");          // truncated sequence
}

TEST(Cp1252, Utf16EdgesRoundTrip) {
  std::string all;
  for (int c = 1; c < 256; ++c)
    if (c < 0x80 || c >= 0xA0 || cp1252_detail::kHigh[c - 0x80] != 0) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
  EXPECT_EQ(Cp1252ToUtf16("\x80\xE7"), u"\u20AC\u00E7");
  EXPECT_EQ(Utf16ToCp1252(u"a\u4E2D\U0001F600b\xD800"), "a??b?");  // no byte; a pair; a lone surrogate
}

TEST(AnsiCase, MapsLatinLettersBothWays) {
  EXPECT_EQ(AnsiUpperCase("ação š ÿ"_w), "AÇÃO Š Ÿ"_w);
  EXPECT_EQ(AnsiLowerCase("AÇÃO ×"_w), "ação ×"_w);  // the multiplication sign has no case
  EXPECT_EQ(UpperCaseAscii("ação"_w), "AçãO"_w);
}

TEST(AnsiCase, ComparesIgnoringCaseWithAccentsBesideTheirBase) {
  EXPECT_TRUE(AnsiSameText("Ação"_w, "AÇÃO"_w));
  EXPECT_FALSE(AnsiSameText("acao", "ação"_w));
  EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
  EXPECT_LT(AnsiCompareText("ação"_w, "acb"), 0);  // ç sorts with c, before b in the next letter
  EXPECT_LT(AnsiCompareText("Zeta", "zz"), 0);
  EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
  EXPECT_TRUE(SameTextAscii("abc", "ABC"));
  EXPECT_FALSE(SameTextAscii("ç"_w, "Ç"_w));
}
