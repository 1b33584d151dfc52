// Group averages loaded with their sums and counts: every total divides
// sums by counts, where averaging the rows' averages would weigh each group
// alike.
#include "reports/dashboards/cube/averaged_facts.h"

#include <gtest/gtest.h>

#include "reports/dashboards/cube/cube_test_util.h"
#include "reports/dashboards/cube/slice.h"

namespace kuv {
namespace {

using test::Column;
using test::Texts;

// Sales by state and category: the average of each group's sales, the sum
// and number of them, and a target summed over the group's periods with
// the number of periods that have one.
std::unique_ptr<TkuvRecordset> GroupAverages() {
  return test::Table({{"UF", 'A', 2}, {"CAT", 'A', 8}, {"MEDIA", 'N', 8, 2}, {"SOMA", 'N', 8, 2}, {"QTD", 'N', 8},
                      {"META", 'N', 8, 2}, {"PERIODOS", 'N', 8}},
                     {{"SP", "Bebidas", 10.0, 10.0, 1, 300.0, 2},
                      {"SP", "Doces", 30.0, 90.0, 3, 100.0, 1},
                      {"RJ", "Bebidas", 5.0, 10.0, 2, Variant::Null(), 0}});
}

TEST(AveragedFacts, TotalsDivideSumsByCountsAtEveryLevel) {
  std::unique_ptr<TkuvRecordset> source = GroupAverages();
  std::unique_ptr<TkuvRecordset> rows =
      WithAverageParts(*source, {{"MEDIA", "SOMA", "QTD"}, {"META", "META", "PERIODOS"}});
  EXPECT_EQ(Column(*rows, "META"), (Texts{"150", "100", "-"})) << "the sum over the periods' count";
  EXPECT_EQ(Column(*rows, "_SUM_META"), (Texts{"300", "100", "-"}));
  TkuvCube cube;
  cube.FactNames() = {"MEDIA", "META"};
  cube.Load(*rows);
  TkuvSlice slice(cube);
  TkuvLevel& states = *slice.Level({"UF"}, true);
  // SP: 100 over 4 sales, not (10 + 30) / 2; its target 400 over 3 periods.
  // RJ has no target: an average of nothing is the engine's 0.
  EXPECT_EQ(test::Rows(states, {"MEDIA", "META"}), (Texts{"25 133.333333333333", "5 0"}));
  TkuvLevel& total = *slice.Level({}, true);
  EXPECT_EQ(test::Rows(total, {"MEDIA", "META"}), (Texts{"18.3333333333333 133.333333333333"}));
}

TEST(AveragedFacts, AMissingColumnIsRefusedByName) {
  std::unique_ptr<TkuvRecordset> source = GroupAverages();
  try {
    WithAverageParts(*source, {{"MEDIA", "SOMA", "NADA"}});
    FAIL() << "copied";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Field NADA is not avaliable as a measure");
  }
}

}  // namespace
}  // namespace kuv
