/*
 * Checks the quoted list readers, the display of numbers under two locales and the mapping of cell
 * alignments. The list tests go from fixed examples through index bounds and quote kinds to random
 * text. The debug output test swaps a process-level hook and has to put it back. Number cases each
 * run under their own display locale, followed by one check of plain conversion.
 */
#include "reports/rendering/md_quoted_list.h"

#include <gtest/gtest.h>

#include <random>

#include "reports/rendering/md_doc_table.h"
#include "reports/rendering/md_cell_value.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "server/common/defs/debug_output.h"

namespace kuv::Reports {
namespace {

using TList = std::vector<std::string>;

TEST(QuotedList, ReadsQuotedAndBareItems) {
  const struct {
    const char* Text;
    TList Items;
  } cases[] = {
      {R"("A","B")", {"A", "B"}},
      {R"("A" "B")", {"A", "B"}},
      {"A,B", {"A", "B"}},
      {R"(  "A" ,  B )", {"A", "B"}},
      {R"("")", {""}},
      {R"("A,B)", {"A,B"}},       // unterminated: to the end
      {R"(ab"cd")", {"cd"}},      // a quote inside a bare item starts over
      {R"("a b",c)", {"a b", "c"}},
      {"", {}},
      {" , ,", {}},
  };
  // Separators alone give no item at all, while an empty pair of quotes gives one empty item.
  for (const auto& c : cases) EXPECT_EQ(ParseQuotedList(c.Text), c.Items) << c.Text;
}

TEST(QuotedList, KeepsItemsWithinTheBounds) {
  const char* text = R"("A","B","C")";
  // Both bounds are inclusive, so 1 to 1 keeps exactly B, and -1 to 0 below keeps just A.
  EXPECT_EQ(ParseQuotedList(text, 1, 1), TList{"B"});
  EXPECT_EQ(ParseQuotedList(text, -1, -1), (TList{"A", "B", "C"}));
  EXPECT_EQ(ParseQuotedList(text, 1, -1), (TList{"B", "C"}));
  EXPECT_EQ(ParseQuotedList(text, -1, 0), TList{"A"});
  TList list{"antes"};
  SplitQuotedList(R"("xyA","xyB")", list, -1, '"', 2, -1);
  EXPECT_EQ(list, (TList{"A", "B"})) << "the list is cleared and skip drops leading characters";
}

TEST(QuotedList, SingleQuotesTakeDoubleQuotesAsText) {
  EXPECT_EQ(ParseSingleQuotedList("'0','2'"), (TList{"0", "2"}));
  EXPECT_EQ(ParseSingleQuotedList(R"('a"b' 'c')"), (TList{"a\"b", "c"}));
}

TEST(QuotedList, QuotedItemByIndexWritesTheTextToTheDebugOutput) {
  std::vector<std::string> notes;
  TDebugOutputSink saved = SetDebugOutputSink([&](std::string_view text) { notes.emplace_back(text); });
  const char* results = R"("1" , "0","1")";
  EXPECT_EQ(QuotedItem(results, 2).ToString(), "1");
  EXPECT_EQ(QuotedItem(results, 1).ToString(), "0");
  EXPECT_EQ(QuotedItem(results, 3).ToString(), "") << "beyond the last item";
  EXPECT_EQ(QuotedItem("sem aspas", 0).ToString(), "");
  // The former sink goes back before notes leaves scope, because the lambda holds a reference to
  // it.
  SetDebugOutputSink(saved);
  // Four calls leave two notes: indexes 2 and 1 were found, while index 3 and the text without
  // quotes wrote nothing.
  EXPECT_EQ(notes, (TList{results, results}));
}

// Any text is a list: nothing is read outside it and nothing raises.
TEST(QuotedList, AcceptsAnyText) {
  // The fixed seed repeats the same sequence on each run, so a failing text can be met again.
  std::mt19937 random(7);
  // The tab is no separator for the scanner; it counts as an ordinary character, like a and b.
  const std::string alphabet = "\"', ab\t";
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    // Each bound runs from -1 to 3, which covers open sides and also ranges whose start lies after
    // their end.
    int32_t from = int32_t(random() % 5) - 1, to = int32_t(random() % 5) - 1;
    TList list;
    SplitQuotedList(text, list, from, random() % 2 ? '"' : '\'', int32_t(random() % 3), to);
    for (const std::string& item : list) EXPECT_LE(item.size(), text.size());
    QuotedItem(text, int32_t(random() % 4));
  }
}

TEST(ShownNumber, BothSeparatorsFollowTheDisplayLocale) {
  // Optional digits must leave no dangling separator: 7 under 0.## is expected as 7, without a
  // comma.
  const struct {
    const char* Locale;
    const char* Format;
    double Value;
    const char* Expected;
  } cases[] = {
      {"pt_BR", "#,##0.00", 1090.56, "1.090,56"},
      {"pt_BR", "#,##0.00", -1234567.5, "-1.234.567,50"},
      {"pt_BR", "0.##", 7, "7"},
      {"pt_BR", "0.##", -2.5, "-2,5"},
      {"pt_BR", "#,##0", 1234, "1.234"},  // the thousands separator too
      {"pt_BR", "0", 12.25, "12"},
      {"C", "#,##0.00", 1090.56, "1,090.56"},
      {"pt_BR", "", 1090.56, "1090,56"},  // without a format: the shortest form
      {"C", "", -0.25, "-0.25"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so one case's scope ends before the next locale is set.
    TDisplayLocaleScope locale(c.Locale);
    EXPECT_EQ(ShownNumber(c.Format, c.Value), c.Expected) << c.Locale << " " << c.Format;
  }
  EXPECT_EQ(FloatToStr(1090.56), "1090.56") << "text for a call keeps its point";
}

TEST(CellAlignment, MapsResolvedAlignments) {
  EXPECT_EQ(CellAlignment(taCenter), caCenter);
  EXPECT_EQ(CellAlignment(taRight), caRight);
  EXPECT_EQ(CellAlignment(taLeft), caLeft);
  // An alignment that is still automatic is expected to fall back to left.
  EXPECT_EQ(CellAlignment(taAuto), caLeft);
}

}  // namespace
}  // namespace kuv::Reports
