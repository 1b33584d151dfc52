/*
 * Checks how the text of one parameter item is split into the name and value of a filter.
 */
#include "reports/methods/render_html_template.h"

#include <gtest/gtest.h>

namespace kuv::Reports {
namespace {

TEST(RenderHTMLTemplateTest, ParameterItemsBecomeEqualityFilters) {
  const struct {
    const char* Item;
    const char* Name;
    const char* Value;
  } cases[] = {
      {"cliente.uf=SP", "cliente.uf", "SP"},
      {"x=a=b", "x", "a=b"},            // cut at the first "="
      {"semigual", "", "semigual"},     // no "=": no name, the whole text
      {"=v", "", "v"},
      {"n=", "n", ""},
  };
  MDModel::TMDSimpleFilterList filters;
  // All items go into one list, so the test also shows that filters keep the order of their items.
  for (const auto& c : cases) AddParameterFilter(filters, c.Item);
  // Stops the test on a wrong count, because the loop below uses the filter's index to read cases.
  ASSERT_EQ(filters.Count(), 5);
  for (int i = 0; i < filters.Count(); ++i) {
    const MDModel::TMDSimpleFilter& filter = filters.Item(i);
    EXPECT_EQ(filter.Operator, MDModel::sfoEqual) << cases[i].Item;
    EXPECT_EQ(filter.Variable, cases[i].Name) << cases[i].Item;
    EXPECT_EQ(filter.Values, std::vector<std::string>{cases[i].Value}) << cases[i].Item;
  }
}

}  // namespace
}  // namespace kuv::Reports
