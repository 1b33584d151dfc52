#include "client/methodinput/saved_parameter_sets.h"

#include <gtest/gtest.h>

#include "platform/text/cp1252.h"

namespace kuv {
namespace {

TEST(RecentListTest, ItemsThenTheSelectedIndex) {
  // Written by hand: Windows-1252 "< Padrão >", CR LF after each item, the index last.
  const std::string stored = "< Padr\xE3o >\r\nA\r\nB\r\n2";
  EXPECT_EQ(RecentListText({std::string("< Padrão >"_w), "A", "B"}, 2), stored);
  EXPECT_EQ(RecentListText({"A"}, -1), "A\r\n-1");
  struct TCase {
    std::string Text;
    std::vector<std::string> Items;
  } cases[] = {
      {stored, {"< Padr\xE3o >", "A", "B"}},
      {"A\nB\n0", {"A", "B"}},  // bare line feeds
      {"A\r\n", {}},            // the last line is the index, whatever it holds
      {"", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(RecentListItems(c.Text), c.Items) << c.Text;
}

TEST(SavedParameterSetsTest, KeysEndInTheSetNumberAndTheOlderKeyHasNone) {
  TSavedParameterSets sets("quillomar.vendas.Analise", 0, "");
  EXPECT_EQ(sets.Key(), "SavedMethods\\quillomar.vendas.Analise0");
  EXPECT_EQ(sets.OlderKey(), "SavedMethods\\quillomar.vendas.Analise");
}

}  // namespace
}  // namespace kuv
