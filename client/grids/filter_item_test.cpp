/*
 * Checks the column filter from a single value up to the whole expression. Field values read
 * through a method view become literals, lists of literals become clauses, and the clauses of
 * active items are joined. A single clause keeps its trailing " and "; the joined expression drops
 * the last one.
 */
#include "client/grids/filter_item.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

TEST(FilterItem, TheFilterTextOfAValueIsTheStoredValueAsALiteral) {
  auto rs = test::Table({{"UF", 'A', 10}, {"ATIVA", 'B'}, {"VALOR", 'N', 15, 2}},
                        {{Variant("RJ"), Variant(true), Variant(1234.5)},
                         {Variant::Null(), Variant(false), Variant::Null()},
                         {Variant("5\" tubo"), Variant::Null(), Variant(2.0)},
                         {Variant("a'b\"c"), Variant(true), Variant(0.1)}});
  TkuvMethodView view;
  view.SetClientRecordset(rs.release());
  view.Open();
  // One line per record, in table order. Numbers are quoted as well and lose trailing zeros, so
  // 2.0 gives "2", and a text holding a double quote is put in single quotes.
  const std::vector<std::vector<std::string>> expected = {{"\"RJ\"", "TRUE", "\"1234.5\""},
                                                          {"\"NULL\"", "FALSE", "\"NULL\""},
                                                          {"'5\" tubo'", "\"NULL\"", "\"2\""},
                                                          {"\"a'b\"", "TRUE", "\"0.1\""}};
  for (const auto& row : expected) {
    size_t i = 0;
    for (const char* name : {"UF", "ATIVA", "VALOR"}) EXPECT_EQ(FormatFilterValue(view.FieldByName(name)), row[i++]) << name;
    view.Next();
  }
}

TEST(FilterItem, ClausesFollowTheValues) {
  struct Case {
    std::string values, clause;
  } cases[] = {
      {"\"RJ\",\"SP\"", "(UF in [\"RJ\",\"SP\"]) and "},
      {"TRUE", "(UF = TRUE) and "},
      {"false", "(UF = false) and "},
      {"\"NULL\"", "((UF = null ) or (UF in [\"NULL\"])) and "},
      // The null rows asked for with other values are kept too.
      {"\"x\",\"null\"", "((UF = null ) or (UF in [\"x\",\"null\"])) and "},
      // A quoted comma is no separator, and a text holding NULL is no null.
      {"'a,\"NULL\"'", "(UF in ['a,\"NULL\"']) and "},
  };
  // The values go into the clause as written, so "false" keeps its lower case even though the
  // match ignores case.
  for (const Case& c : cases) {
    TFilterItem item("UF");
    item.Values = c.values;
    EXPECT_EQ(FilterClause(item), c.clause) << c.values;
  }
  // The quotes stay on the parts, which lets a part be compared with the quoted null literal.
  EXPECT_EQ(SplitFilterValues("\"a,b\",'c\"',TRUE"), (std::vector<std::string>{"\"a,b\"", "'c\"'", "TRUE"}));
}

TEST(FilterItem, TheExpressionJoinsTheActiveItemsInOrder) {
  std::vector<std::unique_ptr<TFilterItem>> items;
  for (const char* name : {"A", "B", "C"}) items.push_back(std::make_unique<TFilterItem>(name));
  EXPECT_EQ(ColumnFilterExpression(items), "");
  items[0]->Values = "\"1\"";
  items[2]->Values = "TRUE";
  // B stays inactive and adds nothing, not even a joiner.
  items[0]->Active = items[2]->Active = true;
  EXPECT_EQ(ColumnFilterExpression(items), "(A in [\"1\"]) and (C = TRUE)");
}

}  // namespace
}  // namespace kuv
