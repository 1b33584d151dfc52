#include "server/common/recordops/recordset_filter.h"

#include <gtest/gtest.h>

#include <random>

#include "server/common/recordops/calc_engine.h"
#include "server/common/recordops/field_predicate.h"

#include "server/common/recordops/recordops_test_util.h"
#include "server/common/recordops/recordset_sort.h"
#include "server/common/recordset/read_window.h"

namespace kuv {
namespace {

using test::Column;
using test::Table;
using test::Texts;

std::unique_ptr<TkuvRecordset> FilterItems() {
  return Table({{"ID", 'A', 4}, {"G", 'N', 8}, {"V", 'N', 8, 2}, {"T", 'A', 10}},
               {{"r0", 1, 1.5, "apple"}, {"r1", 2, Variant(), "Banana"}, {"r2", 1, 7.0, Variant()},
                {"r3", 3, 2.0, "cherry"}, {"r4", 2, 9.5, "apple pie"}});
}

TEST(RecordsetFilter, ExpressionsSelectTheirRows) {
  struct TCase {
    const char* Expression;
    Texts Ids;
  } cases[] = {
      {"G = 1", {"r0", "r2"}},
      {"V > 2", {"r2", "r4"}},  // a null V compares false
      {"null_to_z(V) < 2", {"r0", "r1"}},
      {"T = null", {"r2"}},
      // pos of a null text fails: the condition keeps it away.
      {"(if(T = null, 0, pos('apple', T)) = 1) and (G <> 1)", {"r4"}},
      {"if(T = null, 0, poslowercase('BAN', T)) > 0", {"r1"}},
      {"if(G = 2, V, 0) > 9", {"r4"}},
      {"G > 10", {}},
  };
  for (const TCase& c : cases) {
    auto items = FilterItems();
    SetFilter(*items, c.Expression, true);
    EXPECT_EQ(Column(*items, "ID"), c.Ids) << c.Expression;
    EXPECT_EQ(items->RecordCount(), static_cast<int32_t>(c.Ids.size()));
  }
}

TEST(RecordsetFilter, NothingPassingThenClearBringsEveryRecordBack) {
  auto items = FilterItems();
  SetFilter(*items, "G > 10", true);
  EXPECT_EQ(items->RecordCount(), 0);
  EXPECT_TRUE(items->Eof());
  EXPECT_EQ(FilterText(*items), "G > 10");
  ClearFilter(*items);
  EXPECT_EQ(items->RecordCount(), 5);
  EXPECT_EQ(items->Current(), 0);
  EXPECT_EQ(FilterText(*items), "");
}

TEST(RecordsetFilter, StackedFiltersNarrowAndClearStepsBackOne) {
  auto items = FilterItems();
  SetFilter(*items, "G < 3", true);
  SetFilter(*items, "V > 1.5", false);
  EXPECT_EQ(Column(*items, "ID"), (Texts{"r2", "r4"}));
  ClearFilter(*items);
  EXPECT_EQ(Column(*items, "ID"), (Texts{"r0", "r1", "r2", "r4"}));
  // The stacked filter replaced the first one's kept index: clearing
  // again changes nothing.
  ClearFilter(*items);
  EXPECT_EQ(items->RecordCount(), 4);
  // With restore a filter starts again from the records before it.
  items = FilterItems();
  SetFilter(*items, "G < 3", true);
  SetFilter(*items, "G = 3", true);
  EXPECT_EQ(Column(*items, "ID"), (Texts{"r3"}));
  ClearFilter(*items);
  EXPECT_EQ(items->RecordCount(), 5);
  SetFilter(*items, "G = 3", true);
  SetFilter(*items, "", true);
  EXPECT_EQ(items->RecordCount(), 5);
}

TEST(RecordsetFilter, FollowsASortedIndex) {
  auto items = FilterItems();
  Sort(*items, {"V desc"});
  SetFilter(*items, "G <> 3", true);
  EXPECT_EQ(Column(*items, "ID"), (Texts{"r4", "r2", "r0", "r1"}));
}

TEST(RecordsetFilter, FailuresLeaveTheRecordsAsTheyWere) {
  auto items = FilterItems();
  SetFilter(*items, "G = 1", true);
  EXPECT_THROW(SetFilter(*items, "NOPE = 1", false), Exception);
  EXPECT_EQ(Column(*items, "ID"), (Texts{"r0", "r2"}));
  EXPECT_THROW(SetFilter(*items, "G = (", false), Exception);
  EXPECT_THROW(SetFilter(*items, "pos('a', T) = 1", false), Exception);
  EXPECT_EQ(items->RecordCount(), 2);
}

// A descendant's own test.
class TEvenRecordset : public TkuvRecordset {
 public:
  void FilterRecord(Variant& result) override { result = Variant(GetValue("G").ToInt() % 2 == 0); }
};

TEST(RecordsetFilter, ApplyFilterAsksTheRecordset) {
  TEvenRecordset items;
  items.SetFieldDefs(test::MakeSchema({{"G", 'N', 8}}));
  for (int g : {1, 2, 3, 4}) items.AppendValues(std::vector<Variant>{g});
  ApplyFilter(items);
  EXPECT_EQ(Column(items, "G"), (Texts{"2", "4"}));
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

// Entries are kept in batches: every passing row of a long recordset comes
// through, in order, across the batches' edges.
TEST(RecordsetFilter, ACompiledFilterKeepsEveryPassingRowOfALongRecordset) {
  auto rows = test::MakeRecordset({{"N", 'N', 8}});
  for (int i = 0; i < 10000; ++i) rows->AppendValues(std::vector<Variant>{i});
  SetFilter(*rows, "(N < 7) or (N > 7)", true);
  EXPECT_EQ(rows->RecordCount(), 9999);
  SetFilter(*rows, "((N < 7) or (N > 7)) and ((N < 1007) or (N > 1007)) and ((N < 2007) or (N > 2007))", true);
  EXPECT_EQ(rows->RecordCount(), 9997);
  Texts all;
  for (int i = 0; i < 10000; ++i) {
    if (i % 1000 != 7 || i > 2007) all.push_back(std::to_string(i));
  }
  EXPECT_EQ(Column(*rows, "N"), all);
}

// A filter's index stays in memory while a read window could hold it, and
// goes to a temporary file past that: both give the same records.
TEST(RecordsetFilter, AnIndexInMemoryOrInAFileKeepsTheSameRecords) {
  auto rows = test::MakeRecordset({{"N", 'N', 8}});
  constexpr int kRows = 150000;  // 1.2 MB of entries: past the least budget
  for (int i = 0; i < kRows; ++i) rows->AppendValues(std::vector<Variant>{i});
  const int64_t budget = TReadWindow::Budget();
  Texts kept[2];
  for (int64_t windowBudget : {budget, int64_t{0}}) {
    TReadWindow::SetBudget(windowBudget);
    SetFilter(*rows, "(N > 99) and (N < 149990)", true);
    kept[windowBudget == 0] = Column(*rows, "N");
  }
  TReadWindow::SetBudget(budget);
  ASSERT_EQ(kept[0].size(), 149890u);
  EXPECT_EQ(kept[0].front(), "100");
  EXPECT_EQ(kept[0].back(), "149989");
  EXPECT_EQ(kept[0], kept[1]);
}

// Expressions the compiled predicate takes select what the expression
// language selects, on random data with nulls.
TEST(RecordsetFilter, CompiledPredicatesAgreeWithTheLanguage) {
  // Numbers kept in 1, 2, 3 and 4 bytes each once a filter ran over them.
  auto rows = test::MakeRecordset(
      {{"I", 'N', 8}, {"F", 'N', 8, 2}, {"T", 'A', 4}, {"N", 'N', 8}, {"W", 'N', 12, 2}, {"B", 'N', 11}});
  std::mt19937 random(23);
  for (int i = 0; i < 2000; ++i) {
    auto maybe = [&](Variant v) { return random() % 6 == 0 ? Variant() : v; };
    const double wide = (static_cast<int32_t>(random() % 3000000) - 1000000) / 100.0;
    const auto large = static_cast<int32_t>(random());
    rows->AppendValues(std::vector<Variant>{maybe(int32_t(random() % 20) - 10), maybe(double(random() % 400) / 8 - 25),
                                            "t", i, maybe(wide), maybe(large)});
  }
  const char* expressions[] = {
      "I > 3", "I = 4", "I <> 4", "5 <= I", "F < -2.5", "F >= 0", "(I > 0) and (F < 10)",
      "(I = 1) or (F > 20) or (I < -8)", "((I > 0) and (F > 0)) or (I = -3)", "I < 2.5", "F <= 1.25",
      "F > 24.875", "F >= -25", "I < -10", "W > 5000.5", "W <= 0.01", "(W >= -9999.99) and (W < 19999.99)",
      "B >= 0", "B < -1000000000", "B <> 7", "(B > 2147483647.5) or (W < -99999999.5) or (I > 8)",
  };
  for (const char* expression : expressions) {
    TExprParser parser;
    parser.NullPropagation = true;
    BindToRecordset(parser, *rows);
    parser.SetExpression(expression);
    ASSERT_NE(TFieldPredicate::Compile(parser, *rows), nullptr) << expression;
    Filter(*rows, true, [&](Variant& result) { result = parser.Evaluate(); });
    Texts interpreted = Column(*rows, "N");
    // The first run reads the records, the second reads them and keeps
    // their numbers, the third reads what the second kept.
    for (int run = 0; run < 3; ++run) {
      SetFilter(*rows, expression, true);
      EXPECT_EQ(Column(*rows, "N"), interpreted) << expression << run;
    }
  }
  // Forms it does not take go through the language.
  for (const char* other : {"F = 2.5", "T = 't'", "I > 3 and F > 0", "not (I > 3)", "I + 1 > 3"}) {
    TExprParser parser;
    parser.SetExpression(other);
    EXPECT_EQ(TFieldPredicate::Compile(parser, *rows), nullptr) << other;
  }
}

// Records whose compared numbers lie at fixed places, one after the other,
// are read a run at a time; a run with a null, records out of data order
// and fields after a text are read one record at a time. Both ways, and the
// numbers kept from them, select what the expression language selects, with
// fixed-size fields of other kinds before the numbers.
TEST(RecordsetFilter, RunsOfRecordsAndSingleRecordsAgreeWithTheLanguage) {
  auto rows = test::MakeRecordset({{"D", 'D', 10}, {"B", 'B'}, {"M", 'M', 8}, {"I", 'N', 8}, {"F", 'N', 8, 2},
                                   {"T", 'A', 6}, {"J", 'N', 8}, {"K", 'N', 8}});
  std::mt19937 random(31);
  for (int i = 0; i < 3000; ++i) {
    // Nulls in few records, so that most runs have none.
    auto rarely = [&](Variant v) { return random() % 97 == 0 ? Variant() : v; };
    rows->AppendValues(std::vector<Variant>{
        Variant::FromDate(40000 + i % 400), i % 3 == 0, (i % 1000) / 4.0, rarely(int32_t(random() % 20) - 10),
        rarely(double(random() % 400) / 8 - 25), std::string(static_cast<size_t>(i % 7), 'x'),
        int32_t(random() % 200), int32_t(random())});
  }
  const char* expressions[] = {"I > 3", "(I <> 2) and (F < 10.5)", "(F >= 0) or (I = -4)", "J > 100",
                               "(I > 0) and (J < 50)"};
  auto agree = [&](const char* order) {
    for (const char* expression : expressions) {
      TExprParser parser;
      parser.NullPropagation = true;
      BindToRecordset(parser, *rows);
      parser.SetExpression(expression);
      Filter(*rows, true, [&](Variant& result) { result = parser.Evaluate(); });
      const Texts interpreted = Column(*rows, "K");
      ASSERT_GT(interpreted.size(), 100u) << expression;
      for (int run = 0; run < 3; ++run) {
        SetFilter(*rows, expression, true);
        EXPECT_EQ(Column(*rows, "K"), interpreted) << order << ": " << expression << " " << run;
      }
    }
  };
  agree("data order");
  ClearFilter(*rows);
  Sort(*rows, {"K"});
  agree("sorted");
}

// Filters run again over the same records take the numbers from where the
// earlier ones kept them, unless the records, their order or their fields
// changed since: a record changed between two filters is decided on its
// new value, whether the earlier filters kept numbers or not.
TEST(RecordsetFilter, ARepeatedFilterFollowsEveryChangeOfTheRecords) {
  auto items = FilterItems();
  // Each change is checked by a first, a second and a third filter after it.
  auto rerun = [&](const char* expression) {
    Texts first;
    for (int run = 0; run < 3; ++run) {
      SetFilter(*items, expression, true);
      if (run == 0) first = Column(*items, "ID");
      EXPECT_EQ(Column(*items, "ID"), first) << expression << run;
    }
    return first;
  };
  EXPECT_EQ(rerun("(G = 2) or (V > 8)"), (Texts{"r1", "r4"}));
  // An edit in place: the record keeps its place in the data.
  ClearFilter(*items);
  items->GoTo(0);
  items->SetValue("V", 8.5);
  items->Update();
  EXPECT_EQ(rerun("(G = 2) or (V > 8)"), (Texts{"r0", "r1", "r4"}));
  ClearFilter(*items);
  items->GoTo(1);  // r1
  items->SetValue("G", Variant());
  items->Update();
  EXPECT_EQ(rerun("(G = 2) or (V > 8)"), (Texts{"r0", "r4"}));
  EXPECT_EQ(rerun("G <> 2"), (Texts{"r0", "r1", "r2", "r3"}));
  // A record appended, one deleted.
  ClearFilter(*items);
  items->AppendValues(std::vector<Variant>{"r5", 2, 0.5, "fig"});
  EXPECT_EQ(rerun("(G = 2) or (V > 8)"), (Texts{"r0", "r4", "r5"}));
  ClearFilter(*items);
  items->GoTo(4);  // r4
  items->Delete();
  EXPECT_EQ(rerun("(G = 2) or (V > 8)"), (Texts{"r0", "r5"}));
  // Another order of the same records, and a filter over a filter's records.
  ClearFilter(*items);
  Sort(*items, {"V desc"});
  EXPECT_EQ(rerun("(G = 2) or (V > 8)"), (Texts{"r0", "r5"}));
  EXPECT_EQ(rerun("G < 3"), (Texts{"r0", "r2", "r5"}));
  SetFilter(*items, "V > 1", false);
  EXPECT_EQ(Column(*items, "ID"), (Texts{"r0", "r2"}));
}

// A filter of fewer fields between two runs of one of more fields: the
// numbers the later run takes from what the earlier ones kept are of every
// field it compares.
TEST(RecordsetFilter, AFilterOfFewerFieldsInBetweenKeepsEveryFieldsNumbers) {
  auto items = FilterItems();
  auto rerun = [&](const char* expression) {
    SetFilter(*items, expression, true);
    return Column(*items, "ID");
  };
  EXPECT_EQ(rerun("(G = 2) or (V > 8)"), (Texts{"r1", "r4"}));
  EXPECT_EQ(rerun("G = 2"), (Texts{"r1", "r4"}));
  for (int run = 0; run < 2; ++run) EXPECT_EQ(rerun("(G = 1) and (V > 5)"), (Texts{"r2"}));
}

// Kept numbers serve a batch only while the index lists its records in the
// same order: a new order of records within a later batch (the first
// batch's entries, and that batch's first entry, still agree) reads those
// records again.
TEST(RecordsetFilter, ARepeatedFilterAfterANewOrderOfLaterRecordsReadsThem) {
  // Records of one length (only their places tell the orders apart) and of
  // several lengths.
  for (bool oneLength : {true, false}) {
    auto rows = test::MakeRecordset({{"N", 'N', 8}, {"K", 'N', 8}, {"V", 'N', 8, 2}, {"T", 'A', 12}});
    constexpr int kRows = 3000;
    for (int i = 0; i < kRows; ++i) {
      // The second batch keeps its first record and swaps pairs after it.
      const int k = i >= 1026 && i <= 2045 ? i ^ 1 : i;
      rows->AppendValues(std::vector<Variant>{i, k, (i * 37 % 101) / 4.0,
                                              std::string(static_cast<size_t>(oneLength ? 5 : i % 11), 'x')});
    }
    const char* expression = "(V > 12.5) and (N <> 2000)";
    auto expected = [&] {
      TExprParser parser;
      parser.NullPropagation = true;
      BindToRecordset(parser, *rows);
      parser.SetExpression(expression);
      Filter(*rows, true, [&](Variant& result) { result = parser.Evaluate(); });
      return Column(*rows, "N");
    };
    Texts inOrder = expected();
    for (int run = 0; run < 3; ++run) {
      SetFilter(*rows, expression, true);
      EXPECT_EQ(Column(*rows, "N"), inOrder) << oneLength << run;
    }
    ClearFilter(*rows);
    Sort(*rows, {"K"});
    Texts sorted = expected();
    ASSERT_NE(sorted, inOrder);
    for (int run = 0; run < 3; ++run) {
      SetFilter(*rows, expression, true);
      EXPECT_EQ(Column(*rows, "N"), sorted) << oneLength << run;
    }
  }
}

// Edits under a filter move the bytes of the records after them (a record
// that grows or shrinks, one deleted): the index kept for ClearFilter follows,
// so every record it brings back reads its own bytes.
TEST(RecordsetFilter, ClearFilterAfterEditsUnderItShowsEveryRecordAsItIsNow) {
  auto items = FilterItems();
  SetFilter(*items, "G <> 3", true);  // r0 r1 r2 r4
  items->GoTo(0);  // r0 grows
  items->SetValue("T", "a much longer apple");
  items->Update();
  items->GoTo(2);  // r2 shrinks: its null T stays, its V goes
  items->SetValue("V", Variant());
  items->Update();
  items->GoTo(1);  // r1 goes
  items->Delete();
  ClearFilter(*items);
  EXPECT_EQ(Column(*items, "ID"), (Texts{"r0", "r2", "r3", "r4"}));
  EXPECT_EQ(Column(*items, "T"), (Texts{"a much longer apple", "-", "cherry", "apple pie"}));
  items->GoTo(1);
  EXPECT_TRUE(items->IsNull(items->FieldIndex("V")));
  // A stacked filter steps back to the first one's records as they are now.
  SetFilter(*items, "G <> 3", true);
  SetFilter(*items, "G = 1", false);
  items->GoTo(0);
  items->SetValue("T", "kiwi");
  items->Update();
  ClearFilter(*items);
  EXPECT_EQ(Column(*items, "T"), (Texts{"kiwi", "-", "apple pie"}));
}

// The copy holds every record in the order the filter found them (here a
// sort's), with no filter of its own; the source keeps its filter.
TEST(RecordsetFilter, CopyUnfilteredTakesTheRecordsTheFilterHides) {
  for (bool filtered : {true, false}) {
    auto items = FilterItems();
    Sort(*items, {"V desc"});
    if (filtered) SetFilter(*items, "G = 2", false);
    auto copy = Table({{"X", 'N', 8}}, {{1}});
    SetFilter(*copy, "X = 1", false);  // its own filter goes
    CopyUnfiltered(*copy, *items);
    EXPECT_EQ(Column(*copy, "ID"), (Texts{"r4", "r2", "r3", "r0", "r1"})) << filtered;
    EXPECT_EQ(FilterText(*copy), "") << filtered;
    ClearFilter(*copy);
    EXPECT_EQ(Column(*copy, "ID").size(), 5u) << filtered;
    const Texts kept = filtered ? Texts{"r4", "r1"} : Column(*copy, "ID");
    EXPECT_EQ(Column(*items, "ID"), kept) << filtered;
  }
}

}  // namespace
}  // namespace kuv
