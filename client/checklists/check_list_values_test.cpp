/*
 * Pins the text formats that check lists exchange with lookups, stored fields and filters, using
 * literal inputs and no view or database. The expected strings matter exactly: stored key lists
 * and record type names are compared or parsed elsewhere, so a changed expectation here means a
 * changed format.
 */
#include "client/checklists/check_list_values.h"

#include <gtest/gtest.h>

#include "server/common/expr/expr_text.h"

namespace kuv {
namespace {

TEST(CheckListValues, InlineListsGiveTheirQuotedItemsInPairs) {
  EXPECT_TRUE(IsListLookup("list:'1','One'"));
  // The prefix alone decides: a list without items still counts as an inline list.
  EXPECT_TRUE(IsListLookup("prnlist:"));
  EXPECT_FALSE(IsListLookup("quillomar.clientes.PorUF"));
  std::vector<std::string> pairs;
  // The comma in 'Two, too' belongs to its item because only quotes delimit; the bare word and the
  // spaces between items are skipped.
  ForEachListItem("list:'1','One' , '2','Two, too' ignored '3'",
                  [&](const std::string& key, const std::string& text) { pairs.push_back(key + "=" + text); });
  EXPECT_EQ(pairs, (std::vector<std::string>{"1=One", "2=Two, too"}));  // the unpaired '3' is dropped
}

TEST(CheckListValues, KeyListsLoseTheirParenthesesAndOneQuotePairPerItem) {
  struct TCase {
    std::string value;
    std::vector<std::string> keys;
  };
  const TCase cases[] = {
      {"(A,B)", {"A", "B"}},
      {"('A','B')", {"A", "B"}},
      {"(\"x,y\",'z')", {"x,y", "z"}},  // a double-quoted item holds its comma
      {"(1)", {"1"}},
      {"(''O'')", {"'O'"}},  // one pair only
      {"", {}},
  };
  // The value is printed on failure, as one loop runs all the cases.
  for (const TCase& c : cases) EXPECT_EQ(SplitKeyList(c.value), c.keys) << c.value;
}

TEST(CheckListValues, EachKeyTypeHasItsArrayType) {
  EXPECT_EQ(KeyArrayType(TFieldType::ftInteger), "kuvsystem.internaltypes.integerarray");
  EXPECT_EQ(KeyArrayType(TFieldType::ftFloat), "kuvsystem.internaltypes.floatarray");
  EXPECT_EQ(KeyArrayType(TFieldType::ftString), "kuvsystem.internaltypes.stringarray");
  EXPECT_EQ(KeyArrayType(TFieldType::ftDate), "kuvsystem.internaltypes.datearray");
  // A type without an array gives an empty name rather than an exception.
  EXPECT_EQ(KeyArrayType(TFieldType::ftBlob), "");
}

TEST(CheckListValues, TypedSearchTextNeverEndsItsLiteralEarly) {
  EXPECT_EQ(SearchFilter("ana", "NOME", ""), "(poslowercase(\"ana\",NOME)>0)");
  EXPECT_EQ(SearchFilter("an", "NOME", "SIGLA"), "(poslowercase(\"an\",NOME)>0) or (poslowercase(\"an\",SIGLA)>0)");
  EXPECT_EQ(FilterLiteral("O'Brien"), "\"O'Brien\"");
  // A text holding a double quote is enclosed in single quotes instead.
  EXPECT_EQ(FilterLiteral("5\" tubo"), "'5\" tubo'");
  EXPECT_EQ(FilterLiteral("a'b\"c"), "\"a'b\"");  // both kinds: cut at the first double quote
}

}  // namespace
}  // namespace kuv
