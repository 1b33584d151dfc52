/*
 * Filters small tables by lists of collapsed groups and compares the IDs that remain. Collapsed
 * makes a group item, GroupedRows the table, and Kept runs the test of TCollapsedGroups through
 * Filter. The cases share one table, and their expected IDs count on a Filter call starting from
 * all rows, not from those the case before it kept.
 */
#include "client/grids/collapsed_groups.h"

#include <gtest/gtest.h>

#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

using Ids = std::vector<std::string>;

TGroupItem Collapsed(std::vector<std::string> keyNames, const std::vector<std::vector<Variant>>& groups) {
  TGroupItem item;
  for (const auto& values : groups) item.Toggle(keyNames, values);
  return item;
}

// A grouped recordset as the view builds it: row 1 is a group row, the
// others details (N is a float field, D a date).
std::unique_ptr<TkuvRecordset> GroupedRows() {
  const Variant null = Variant::Null();
  // Row 3 differs from row 2 in the case of UF, row 5 has a null UF, and rows 2 and 4 share both
  // the number 3.0 and the date 45000.
  return test::Table({{"ID", 'N', 5}, {"_level", 'N', 5}, {"UF", 'A', 2}, {"NOME", 'A', 20}, {"N", 'N', 15, 2},
                      {"D", 'D'}},
                     {{Variant(1), Variant(0), Variant("SP"), null, null, null},
                      {Variant(2), null, Variant("SP"), Variant("Santos"), Variant(3.0), Variant::FromDate(45000)},
                      {Variant(3), null, Variant("sp"), Variant("Santos"), Variant(3.5), Variant::FromDate(45001)},
                      {Variant(4), null, Variant("RJ"), Variant("5\" tubo"), Variant(3.0), Variant::FromDate(45000)},
                      {Variant(5), null, null, Variant("a'b\"c"), null, null},
                      {Variant(6), null, Variant("SP"), Variant("Campinas"), Variant(4.0), Variant::FromDate(45001)}});
}

Ids Kept(TkuvRecordset& rows, const std::vector<const TGroupItem*>& items) {
  // Must stay alive through the Filter call, because the test points into its key sets.
  const TCollapsedGroups collapsed(items);
  Filter(rows, true, collapsed.Test(rows));
  return test::Column(rows, "ID");
}

TEST(CollapsedGroups, OnlyTheDetailRowsOfACollapsedKeyAreHidden) {
  const TGroupItem none;
  const TGroupItem sp = Collapsed({"UF"}, {{Variant("SP")}});
  const TGroupItem rj = Collapsed({"UF"}, {{Variant("RJ")}});
  // Hides row 6 alone: row 2 has the same UF but another NOME, so its two-value key differs.
  const TGroupItem campinas = Collapsed({"UF", "NOME"}, {{Variant("SP"), Variant("Campinas")}});
  const TGroupItem quoted = Collapsed({"NOME"}, {{Variant("5\" tubo")}, {Variant("a'b\"c")}});
  const TGroupItem nullState = Collapsed({"UF"}, {{Variant::Null()}});
  // An integer 3 against a float field: 3.0 in rows 2 and 4 is keyed as the integer and goes, 3.5
  // in row 3 stays.
  const TGroupItem three = Collapsed({"N"}, {{Variant(3)}});
  const TGroupItem day = Collapsed({"D"}, {{Variant::FromDate(45001)}});
  const TGroupItem absent = Collapsed({"XX"}, {{Variant("SP")}});
  struct Case {
    const char* what;
    std::vector<const TGroupItem*> items;
    Ids kept;
  } cases[] = {
      {"nothing collapsed", {&none}, {"1", "2", "3", "4", "5", "6"}},
      {"the group row stays; texts compare exactly", {&sp}, {"1", "3", "4", "5"}},
      {"an inner key holds all its values", {&none, &campinas}, {"1", "2", "3", "4", "5"}},
      {"keys of two levels", {&rj, &campinas}, {"1", "2", "3", "5"}},
      {"quotes are plain characters", {&quoted}, {"1", "2", "3", "6"}},
      {"the null group", {&nullState}, {"1", "2", "3", "4", "6"}},
      {"an integer key meets the same float", {&three}, {"1", "3", "5", "6"}},
      {"a date key", {&day}, {"1", "2", "4", "5"}},
      {"a key field the rows lack matches none", {&absent}, {"1", "2", "3", "4", "5", "6"}},
  };
  std::unique_ptr<TkuvRecordset> rows = GroupedRows();
  for (const Case& c : cases) EXPECT_EQ(Kept(*rows, c.items), c.kept) << c.what;
}

TEST(CollapsedGroups, RowsWithoutALevelFieldAllStay) {
  auto rows = test::Table({{"ID", 'N', 5}, {"UF", 'A', 2}}, {{Variant(1), Variant("SP")}, {Variant(2), Variant("RJ")}});
  // This key would match the first row, but without a level field the test answers true before it
  // looks any key up.
  const TGroupItem sp = Collapsed({"UF"}, {{Variant("SP")}});
  EXPECT_EQ(Kept(*rows, {&sp}), (Ids{"1", "2"}));
}

}  // namespace
}  // namespace kuv
