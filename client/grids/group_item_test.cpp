#include "client/grids/group_item.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TGroupItem Collapsed(std::vector<std::string> keyNames, const std::vector<std::vector<Variant>>& groups) {
  TGroupItem item;
  for (const auto& values : groups) item.Toggle(keyNames, values);
  return item;
}

TEST(GroupItem, ATogglePairCollapsesAndExpandsAndTheKeyTextJoinsTheValues) {
  TGroupItem item;
  item.Toggle({"UF"}, {Variant("SP")});
  ASSERT_EQ(item.Collapsed.size(), 1u);
  EXPECT_EQ(item.Collapsed.begin()->first, "SP|");
  EXPECT_EQ(GroupKeyText({Variant("RJ"), Variant(3)}), "RJ|3|");
  item.Toggle({"UF"}, {Variant("SP")});
  EXPECT_TRUE(item.Collapsed.empty());
}

TEST(GroupItem, TheCollapseFilterNegatesTheDetailsOfEachCollapsedGroup) {
  const TGroupItem none;
  const TGroupItem uf = Collapsed({"UF"}, {{Variant("SP")}, {Variant("RJ")}});
  const TGroupItem city = Collapsed({"UF", "CIDADE"}, {{Variant("SP"), Variant("Santos")}});
  const TGroupItem quoted = Collapsed({"NOME"}, {{Variant("5\" tubo")}, {Variant("a'b\"c")}});
  const TGroupItem nulls = Collapsed({"UF"}, {{Variant::Null()}});
  struct Case {
    std::vector<const TGroupItem*> items;
    std::string filter;
  } cases[] = {
      {{}, ""},
      {{&none}, ""},
      // Collapsed entries in key-text order: RJ before SP.
      {{&uf}, " not ((_level=null) and (UF=\"RJ\")) and  not ((_level=null) and (UF=\"SP\"))"},
      {{&none, &city}, " not ((_level=null) and (UF=\"SP\") and (CIDADE=\"Santos\"))"},
      // A double quote cannot end the literal early; both kinds cut at the first double quote.
      {{&quoted}, " not ((_level=null) and (NOME='5\" tubo')) and  not ((_level=null) and (NOME=\"a'b\"))"},
      {{&nulls}, " not ((_level=null) and (UF=null))"},
  };
  for (const Case& c : cases) EXPECT_EQ(CollapseFilter(c.items), c.filter);
}

}  // namespace
}  // namespace kuv
