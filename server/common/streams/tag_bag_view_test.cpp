// Saved tag bags written by hand from the byte form, read in place.
#include "server/common/streams/tag_bag_view.h"

#include <gtest/gtest.h>

#include "platform/core/stream.h"
#include "server/common/streams/tag_bag.h"

namespace kuv {
namespace {

std::string Int(int32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return b;
}
std::string Entry(const std::string& name, const std::string& value) {
  return Int(static_cast<int32_t>(name.size())) + name + Int(static_cast<int32_t>(value.size())) + value;
}

TEST(TagBagView, FindsAndTakesTagsWhereTheyLie) {
  const std::string bag = Int(3) + Entry("A", "um") + Entry("SESSAO", "chave") + Entry("z", "");
  EXPECT_EQ(TagOfSavedBag(bag, "sessao"), "chave");
  EXPECT_EQ(TagOfSavedBag(bag, "z"), "");
  EXPECT_EQ(TagOfSavedBag(bag, "nada"), "");

  std::string cut = bag;
  EXPECT_EQ(TakeTagOfSavedBag(cut, "Sessao"), "chave");
  EXPECT_EQ(cut, Int(2) + Entry("A", "um") + Entry("z", ""));
  TkuvTagBag read;  // what is left is a bag as the bag reads it
  TMemoryStream stream(cut);
  read.LoadFromStream(stream);
  EXPECT_EQ(read.Count(), 2);
  EXPECT_EQ(read.GetTag("A"), "um");

  std::string only = Int(1) + Entry("SESSAO", "k");
  EXPECT_EQ(TakeTagOfSavedBag(only, "SESSAO"), "k");
  EXPECT_EQ(only, "");
  std::string twice = Int(3) + Entry("SESSAO", "primeira") + Entry("B", "b") + Entry("sessao", "segunda");
  EXPECT_EQ(TakeTagOfSavedBag(twice, "SESSAO"), "primeira");  // the first wins, as the bag reads it
  EXPECT_EQ(twice, Int(1) + Entry("B", "b"));
  std::string without = bag;
  EXPECT_EQ(TakeTagOfSavedBag(without, "nada"), std::nullopt);
  EXPECT_EQ(without, bag);
}

TEST(TagBagView, WhatIsNoWholeBagIsLeftAlone) {
  const std::string good = Int(1) + Entry("SESSAO", "k");
  struct TCase {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short count", Int(1).substr(0, 3)},
      {"negative count", Int(-1)},
      {"more entries than bytes", Int(2) + Entry("SESSAO", "k")},
      {"name past the end", Int(1) + Int(100) + "SESSAO"},
      {"negative name", Int(1) + Int(-6) + "SESSAO" + Int(0)},
      {"value past the end", Int(1) + Int(6) + "SESSAO" + Int(2) + "k"},
      {"value length as a huge unsigned", Int(1) + Int(6) + "SESSAO" + Int(-1) + "k"},
      {"bytes after the bag", good + "x"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(TTagBagView::Of(c.bytes).has_value());
    std::string bytes = c.bytes;
    EXPECT_EQ(TakeTagOfSavedBag(bytes, "SESSAO"), std::nullopt);
    EXPECT_EQ(bytes, c.bytes);
  }
}

}  // namespace
}  // namespace kuv
