#include "server/common/expr/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kuv {
namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

Tokens Scan(TScanner& s, std::string_view text) {
  s.SetText(text);
  Tokens out;
  for (int i = 0; i < s.Tokens().Count(); ++i) {
    const TToken* t = s.Tokens().Items(i);
    out.emplace_back(t->Kind, s.TokenText(*t));
  }
  return out;
}

Tokens Scan(std::string_view text, std::string_view ops = "", std::string_view extra = "") {
  TScanner s;
  s.SetDelimiters(ops);
  s.SetCharSet(extra);
  return Scan(s, text);
}

constexpr std::string_view kOps = "()=><,;-+\\/*[]|";

TEST(ScannerTest, RelationalOperatorsAreJoinedOnlyWhenNotOperatorCharacters) {
  EXPECT_EQ(Scan("a<=b", kOps), (Tokens{{tkIdentifier, "a"}, {tkOperator, "<"}, {tkOperator, "="}, {tkIdentifier, "b"}}));
  EXPECT_EQ(Scan("a<=b"), (Tokens{{tkIdentifier, "a"}, {tkRelational, "<="}, {tkIdentifier, "b"}}));
  EXPECT_EQ(Scan("<> >= > = || | <"), (Tokens{{tkRelational, "<>"},
                                              {tkRelational, ">="},
                                              {tkRelational, ">"},
                                              {tkRelational, "="},
                                              {tkRelational, "||"},
                                              {tkRelational, "|"},
                                              {tkRelational, "<"}}));
}

TEST(ScannerTest, SignFlagMakesSignedNumbersAfterOperatorsOnly) {
  EXPECT_EQ(Scan("(-5", kOps), (Tokens{{tkOperator, "("}, {tkInteger, "-5"}}));
  EXPECT_EQ(Scan("-5"), (Tokens{{tkInteger, "-5"}}));
  EXPECT_EQ(Scan("x -5", kOps), (Tokens{{tkIdentifier, "x"}, {tkOperator, "-"}, {tkInteger, "5"}}));
  // An identifier that is only a piece of an operator word ("a" of "and")
  // does not open a signed number.
  EXPECT_EQ(Scan("a-1", kOps), (Tokens{{tkIdentifier, "a"}, {tkOperator, "-"}, {tkInteger, "1"}}));
  EXPECT_EQ(Scan("1-1", kOps), (Tokens{{tkInteger, "1"}, {tkOperator, "-"}, {tkInteger, "1"}}));
  EXPECT_EQ(Scan("x AND -1.5", kOps), (Tokens{{tkIdentifier, "x"}, {tkIdentifier, "AND"}, {tkReal, "-1.5"}}));
  EXPECT_EQ(Scan("a * -5, -b", kOps), (Tokens{{tkIdentifier, "a"},
                                             {tkOperator, "*"},
                                             {tkInteger, "-5"},
                                             {tkOperator, ","},
                                             {tkOperator, "-"},
                                             {tkIdentifier, "b"}}));
  EXPECT_EQ(Scan("'s' -1", kOps), (Tokens{{tkString, "s"}, {tkOperator, "-"}, {tkInteger, "1"}}));
  EXPECT_EQ(Scan("- 1"), (Tokens{{tkInvalid, "-"}, {tkInteger, "1"}}));
}

TEST(ScannerTest, Numbers) {
  EXPECT_EQ(Scan("0.x"), (Tokens{{tkReal, "0."}, {tkIdentifier, "x"}}));
  EXPECT_EQ(Scan("1.x", "."), (Tokens{{tkInteger, "1"}, {tkOperator, "."}, {tkIdentifier, "x"}}));
  EXPECT_EQ(Scan("12.50 007 0 0x1F 0X 1.2.3", "."), (Tokens{{tkReal, "12.50"},
                                                             {tkInteger, "007"},
                                                             {tkInteger, "0"},
                                                             {tkHex, "0x1F"},
                                                             {tkHex, "0X"},
                                                             {tkReal, "1.2"},
                                                             {tkOperator, "."},
                                                             {tkInteger, "3"}}));
  EXPECT_EQ(Scan("$1Fg $"), (Tokens{{tkHex, "$1F"}, {tkIdentifier, "g"}}));  // a lone prefix at the end ends the text
  EXPECT_EQ(Scan("$z"), (Tokens{{tkInvalid, "$z"}}));
  // With the prefix among the operator characters it is always an operator.
  EXPECT_EQ(Scan("$1F $z", "$"), (Tokens{{tkOperator, "$"}, {tkInteger, "1"}, {tkIdentifier, "F"},
                                          {tkOperator, "$"}, {tkIdentifier, "z"}}));
}

TEST(ScannerTest, StringsAndComments) {
  EXPECT_EQ(Scan("'a\nb'"), (Tokens{{tkInvalid, "'a"}, {tkIdentifier, "b"}}));  // then the unterminated ' ends the text
  EXPECT_EQ(Scan("\"a\nb\" ''"), (Tokens{{tkString, "a\nb"}, {tkString, ""}}));
  EXPECT_EQ(Scan("x 'open"), (Tokens{{tkIdentifier, "x"}}));
  EXPECT_EQ(Scan("{a{b}c} x // rest\ny"), (Tokens{{tkBlockComment, "a{b}c"},
                                                  {tkIdentifier, "x"},
                                                  {tkLineComment, "// rest\n"},
                                                  {tkIdentifier, "y"}}));
  EXPECT_EQ(Scan("x {never closed"), (Tokens{{tkIdentifier, "x"}}));
  EXPECT_EQ(Scan("\"a", "", ""), Tokens{});
  std::string nul("'a\0b'", 5);
  EXPECT_EQ(Scan(nul), (Tokens{{tkInvalid, "'a"}, {tkInvalid, std::string(1, '\0')}, {tkIdentifier, "b"}}));
}

TEST(ScannerTest, LineCommentsConsumeTheLineEndThatEndsThem) {
  const struct {
    std::string_view text;
    std::string_view comment;
  } cases[] = {
      {"// c\r\nb", "// c\r\n"},  // CR LF is one line end
      {"// c\rb", "// c\r"},
      {"// c\nb", "// c\n"},
      {"// c\n\rb", "// c\n"},  // the CR starts a line of its own
      {"// c\r\n\r\nb", "// c\r\n"},
  };
  for (const auto& c : cases) {
    TCustomScanner s;
    s.SetText(c.text);
    TToken t;
    ASSERT_TRUE(s.NextToken(t)) << c.text;
    EXPECT_EQ(t.Kind, tkLineComment);
    EXPECT_EQ(s.TokenText(t), c.comment);
    EXPECT_EQ(s.Bookmark().Offset, static_cast<int32_t>(c.comment.size())) << "the scanner stands after the line end";
  }
  EXPECT_EQ(Scan("x // c"), (Tokens{{tkIdentifier, "x"}, {tkLineComment, "// c"}}));
}

TEST(ScannerTest, TokenOffsetsLeaveDelimitersOut) {
  TScanner s;
  s.SetText(" 'ab' {c}");
  const TToken* str = s.Tokens().Items(0);
  const TToken* com = s.Tokens().Items(1);
  EXPECT_EQ(str->Start, 2);
  EXPECT_EQ(str->Length, 2);
  EXPECT_EQ(s.OuterStart(*str), 1);
  EXPECT_EQ(s.OuterEnd(*str), 5);
  EXPECT_EQ(com->Start, 7);
  EXPECT_EQ(com->Length, 1);
  EXPECT_EQ(s.OuterEnd(*com), 9);
  EXPECT_EQ(s.Tokens().Items(2), nullptr);
  EXPECT_EQ(s.Tokens().Items(-1), nullptr);
}

TEST(ScannerTest, IdentifierCharactersAndBreak) {
  EXPECT_EQ(Scan("a.b x_1 a:b é", "", "_.:!"), (Tokens{{tkIdentifier, "a.b"},
                                                        {tkIdentifier, "x_1"},
                                                        {tkIdentifier, "a:b"},
                                                        {tkInvalid, "\xC3"},
                                                        {tkInvalid, "\xA9"}}));
  EXPECT_EQ(Scan("a#b #c", "", "#"), (Tokens{{tkIdentifier, "a"}, {tkIdentifier, "#b"}, {tkIdentifier, "#c"}}));
  TScanner s;
  s.SetCharSet("#");
  s.IdentifierBreak = "";
  EXPECT_EQ(Scan(s, "a#b"), (Tokens{{tkIdentifier, "a#b"}}));
  s.DigitsInIdentifiers = false;
  EXPECT_EQ(Scan(s, "x1"), (Tokens{{tkIdentifier, "x"}, {tkInteger, "1"}}));
}

TEST(ScannerTest, KeywordsMatchIgnoringCase) {
  TScanner s;
  s.SetKeywords({"then", "if"});
  s.SetText("IF If iff then");
  ASSERT_EQ(s.Tokens().Count(), 4);
  EXPECT_EQ(s.Tokens().Items(0)->Kind, tkKeyword);
  EXPECT_EQ(s.Tokens().Items(0)->Keyword, 1);
  EXPECT_EQ(s.Tokens().Items(1)->Keyword, 1);
  EXPECT_EQ(s.Tokens().Items(2)->Kind, tkIdentifier);
  EXPECT_EQ(s.Tokens().Items(2)->Keyword, -1);
  EXPECT_EQ(s.Tokens().Items(3)->Keyword, 0);
  EXPECT_TRUE(s.TokenEquals(*s.Tokens().Items(0), "if"));
  EXPECT_FALSE(s.TokenEquals(*s.Tokens().Items(2), "if"));
  EXPECT_TRUE(s.TokenStartsWith(*s.Tokens().Items(2), "IFX", 2));
  EXPECT_FALSE(s.TokenStartsWith(*s.Tokens().Items(2), "IFX", 4));
}

TEST(ScannerTest, EventStopsAndFiltersAndLineCommentsCanBeSkipped) {
  TScanner s;
  s.SkipLineComments = true;
  std::vector<int> calls;
  s.OnToken = [&](TScanner&, int n, bool& stop, bool& accept, const TToken& t) {
    calls.push_back(n);
    if (t.Kind == tkInteger) accept = false;
    if (n == 3) stop = true;
  };
  EXPECT_EQ(Scan(s, "a 1 // c\nb d e"), (Tokens{{tkIdentifier, "a"}, {tkIdentifier, "b"}}));
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ScannerTest, SequentialReadingAndBookmarks) {
  TCustomScanner s;
  s.SetText("a b");
  TToken t;
  ASSERT_TRUE(s.NextToken(t));
  const TScannerBookmark mark = s.Bookmark();
  ASSERT_TRUE(s.NextToken(t));
  EXPECT_EQ(s.TokenText(t), "b");
  EXPECT_FALSE(s.NextToken(t));
  EXPECT_EQ(t.Kind, tkEnd);
  EXPECT_FALSE(s.NextToken(t));
  s.GoToBookmark(mark);
  ASSERT_TRUE(s.NextToken(t));
  EXPECT_EQ(s.TokenText(t), "b");
}

}  // namespace
}  // namespace kuv
