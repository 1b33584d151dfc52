#include "server/common/defs/distinct_column_names.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(DistinctColumnNames, RepeatedNamesAreNumberedByTheirEarlierTwins) {
  using Names = std::vector<std::string>;
  const struct {
    Names In, Out;
  } cases[] = {
      {{}, {}},
      {{"COUNT", "COUNT"}, {"COUNT", "COUNT_1"}},
      {{"K", "k", "K"}, {"K", "k_1", "K_2"}},              // without regard to case
      {{"K_X", "K"}, {"K_X", "K"}},                       // a name that merely begins with another
      {{"K_1", "K", "K"}, {"K_1", "K", "K_2"}},           // a taken name takes the next number
      {{"K", "K", "K_1"}, {"K", "K_1", "K_1_1"}},         // also when the later column has it
  };
  for (const auto& c : cases) EXPECT_EQ(DistinctColumnNames(c.In), c.Out);
}

}  // namespace
}  // namespace kuv
