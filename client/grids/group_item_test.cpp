/*
 * Checks that toggling one group twice leaves nothing collapsed, and that each value in a key
 * text, numbers too, ends with a bar.
 */
#include "client/grids/group_item.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(GroupItem, ATogglePairCollapsesAndExpandsAndTheKeyTextJoinsTheValues) {
  TGroupItem item;
  item.Toggle({"UF"}, {Variant("SP")});
  ASSERT_EQ(item.Collapsed.size(), 1u);
  EXPECT_EQ(item.Collapsed.begin()->first, "SP|");
  EXPECT_EQ(GroupKeyText({Variant("RJ"), Variant(3)}), "RJ|3|");
  item.Toggle({"UF"}, {Variant("SP")});
  EXPECT_TRUE(item.Collapsed.empty());
}

}  // namespace
}  // namespace kuv
