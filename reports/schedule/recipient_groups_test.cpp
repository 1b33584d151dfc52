/*
 * Covers the recipient table and the grouping built on it. The fixture replaces the security store
 * with a small map and records each path asked for, so tests can check both which recipients share
 * a rendering and how often the store is consulted.
 */
#include "reports/schedule/recipient_groups.h"

#include <gtest/gtest.h>

namespace kuv::Reports {
namespace {

TEST(RecipientGroups, KeysAndCodesByKind) {
  const struct {
    TRecipient Recipient;
    // Key is what GroupKeyOf gives, Code what RecipientCode gives; the code is then read back and
    // must yield the same recipient.
    std::string Key, Code;
  } kCases[] = {
      {{0, "root\\VENDAS\\ana"}, "root\\VENDAS\\", "0root\\VENDAS\\ana"},
      {{0, "ana"}, "", "0ana"},
      {{1, "root\\VENDAS"}, "root\\VENDAS", "1root\\VENDAS"},
      {{2, "ana@exemplo.com"}, "", "2ana@exemplo.com"},
      {{7, "x"}, "", "7x"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(GroupKeyOf(c.Recipient), c.Key) << c.Recipient.Text;
    EXPECT_EQ(RecipientCode(c.Recipient), c.Code);
    const TRecipient back = RecipientOfCode(c.Code);
    EXPECT_EQ(back.Kind, c.Recipient.Kind);
    EXPECT_EQ(back.Text, c.Recipient.Text);
  }
  // Both an empty code and one that starts with no digit give kind -1, which has neither a group
  // key nor a user name.
  EXPECT_EQ(RecipientOfCode("").Kind, -1);
  EXPECT_EQ(RecipientOfCode("x").Kind, -1);
}

class BuildRecipientGroupsTest : public ::testing::Test {
 protected:
  std::map<std::string, std::string> filters_{
      {"root\\VENDAS", "REGIAO=SUL"}, {"root\\COMPRAS", "REGIAO=NORTE"}};
  std::vector<std::string> asked_;
  // The lookup captures the fixture and uses the two members above; it runs only when FilterOf
  // misses its cache.
  TFilterCache cache_{[this](const std::string& path) {
    asked_.push_back(path);
    auto found = filters_.find(path);
    return found == filters_.end() ? std::string() : found->second;
  }};
};

TEST_F(BuildRecipientGroupsTest, SharesOneRenderingPerFilterText) {
  const std::vector<TRecipient> recipients{
      {1, "root\\COMPRAS"}, {0, "root\\VENDAS\\ana"}, {1, "root\\VENDAS"}, {2, "zeca@x"}, {0, "root\\SEMFILTRO\\rui"},
      {0, "root\\VENDAS\\ana"}};
  const std::vector<TRecipientGroup> groups = BuildRecipientGroups(recipients, cache_);
  // Keys in sorted order: "" (no filter), "root\COMPRAS", "root\SEMFILTRO\",
  // "root\VENDAS", "root\VENDAS\"; filters in order of first appearance.
  ASSERT_EQ(groups.size(), 3u);
  // SEMFILTRO has no entry in the map, so its filter is empty and rui joins zeca, who has no group
  // key at all.
  EXPECT_EQ(groups[0].Filter, "");
  EXPECT_EQ(groups[0].Codes, (std::set<std::string>{"2zeca@x", "0root\\SEMFILTRO\\rui"}));
  EXPECT_EQ(groups[1].Filter, "REGIAO=NORTE");
  EXPECT_EQ(groups[1].Codes, (std::set<std::string>{"1root\\COMPRAS"}));
  EXPECT_EQ(groups[2].Filter, "REGIAO=SUL");
  // ana is listed twice among the recipients but appears once, as codes are a set.
  EXPECT_EQ(groups[2].Codes, (std::set<std::string>{"1root\\VENDAS", "0root\\VENDAS\\ana"}));
}

TEST_F(BuildRecipientGroupsTest, AsksTheStoreOncePerGroupForTheWholeRun) {
  BuildRecipientGroups({{1, "root\\VENDAS"}, {0, "root\\VENDAS\\ana"}, {2, "a"}}, cache_);
  BuildRecipientGroups({{1, "root\\VENDAS"}, {1, "root\\COMPRAS"}}, cache_);
  // "root\VENDAS\" and "root\VENDAS" reach the store as one path, and the empty key of "a" never
  // does. The second call adds COMPRAS alone because the cache outlives a single grouping.
  EXPECT_EQ(asked_, (std::vector<std::string>{"root\\VENDAS", "root\\COMPRAS"}));
  EXPECT_TRUE(BuildRecipientGroups({}, cache_).empty());
}

}  // namespace
}  // namespace kuv::Reports
