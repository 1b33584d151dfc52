#include "client/ui/html/html_tokenizer.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"

namespace kuv {
namespace {

// Every token of source, read outside tag mode, as "kind:text" joined by "|".
std::string TokensOf(const std::string& source, bool tagMode = false) {
  THtmlTokenizer tokenizer(source);
  THtmlToken token;
  std::string out;
  while (!tokenizer.AtEnd()) {
    tokenizer.Read(token, tagMode);
    out += (out.empty() ? "" : "|") + std::to_string(token.kind) + ":" + token.text;
  }
  return out;
}

TEST(HtmlTokenizer, ReadsWordsEntitiesAndTags) {
  struct {
    const char* source;
    bool tagMode;
    const char* tokens;
  } cases[] = {
      {"a&amp;b", false, "6:a&b"},
      {"&LT;&gt;", false, "6:<>"},
      {"&#65;", false, "6:A"},
      {"x&#zz;y", false, "6:x y"},          // a code that is not a number gives a space
      {"&NBSP;x", false, "6:&nbsp;x"},      // other entities stay, lower-cased
      {"a & b", false, "6:a|6: |6:& b"},    // no ";": the rest is one word, as written
      {"ab\r\ncd", false, "6:ab\r\ncd"},     // line breaks inside a word stay in it
      {"ab \r\ncd", false, "6:ab|6: |6:cd"},  // and are skipped before one
      {"a  b", false, "6:a|6: |6: |6:b"},
      {"<b>x</B>", false, "1:b|2:b|6:x|3:B"},  // ">" keeps the text the record had
      {"<<b>", false, "1:b|2:b"},
      {"</</i>>", false, "3:i"},  // a closing tag named by a nested one, its end read too
      {"size=\"10\" face = x\"", true, "4:size|5:10|4:face|5:x"},  // after "=" any character opens the value
      {"bold />", true, "6:bold|3:"},
  };
  for (const auto& c : cases) EXPECT_EQ(TokensOf(c.source, c.tagMode), c.tokens) << c.source;
}

TEST(HtmlTokenizer, TokensKnowTheirSpanInTheSource) {
  const std::string source = "\r\n<font size=\"9\">ab";
  THtmlTokenizer tokenizer(source);
  THtmlToken token;
  tokenizer.Read(token, false);
  EXPECT_EQ(token.start, 3);
  EXPECT_EQ(token.length, 6);  // "<font ": spaces after the name go with it
  tokenizer.SetCursor(18);
  tokenizer.Read(token, false);
  EXPECT_EQ(token.start, 18);
  EXPECT_EQ(token.length, 2);
}

TEST(HtmlTokenizer, UnterminatedValueRaises) {
  for (const char* source : {"color=\"red", "color=", "\"x"}) {
    try {
      TokensOf(source, true);
      ADD_FAILURE() << source;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Unterminated attribute value") << source;
    }
  }
}

TEST(HtmlTokenizer, LongRunsOfOpenersReadInBoundedDepth) {
  EXPECT_EQ(TokensOf(std::string(200000, '<') + "b"), "1:b");
  std::string closers;
  for (int i = 0; i < 50000; ++i) closers += "</";
  EXPECT_EQ(TokensOf(closers + "i>"), "3:i");
}

}  // namespace
}  // namespace kuv
