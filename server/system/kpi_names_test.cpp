/*
 * Checks how names given by users become database names: a group name is lower-cased into its
 * target table name, dots and slashes become underscores, and long dimension names are cut to fit.
 */
#include "server/system/kpi_names.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(KpiNames, TargetTableAndSafeColumnNames) {
  EXPECT_EQ(KpiGroupTargetTable("Vendas"), "kpigroup_vendas_target");
  EXPECT_EQ(SafeFieldName("cli.cod"), "cli_cod");
  EXPECT_EQ(SafeFieldName("margem/bruta_target"), "margem_bruta_target");
}

TEST(KpiNames, LongDimensionNamesFitThirtyOneCharacters) {
  const std::string forty(40, 'd');
  // The suffix counts towards the limit: position 12 adds three characters, so 28 of the forty
  // stay (28 + 3 = 31), while a 31-character name ignores its position.
  struct Case {
    std::string name;
    int position;
    std::string shortened;
  } cases[] = {
      {std::string(31, 'a'), 7, std::string(31, 'a')},
      {std::string(32, 'b'), 0, std::string(29, 'b') + "_0"},
      {forty, 0, forty.substr(0, 29) + "_0"},
      {forty, 12, forty.substr(0, 28) + "_12"},
      {forty, 123, forty.substr(0, 27) + "_123"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortenFieldName(c.name, c.position), c.shortened) << c.position;
    EXPECT_LE(ShortenFieldName(c.name, c.position).size(), 31u);
  }
}

}  // namespace
}  // namespace kuv
