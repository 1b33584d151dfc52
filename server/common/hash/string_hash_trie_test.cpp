#include "server/common/hash/string_hash_trie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/text/ansi_case.h"
#include "server/common/hash/crc32.h"
#include "server/common/hash/object.h"
#include "server/common/hash/counted_for_tests.h"

namespace kuv {
namespace {

using test::Counted;

// A trie whose hashes the test chooses: "k<n>" (or "k<n>-anything") hashes
// to n shifted left by the given amount, or-ed with 0x42.
class ChosenHashTrie : public TStringHashTrie {
 public:
  explicit ChosenHashTrie(int shift) : shift_(shift) {}

 protected:
  uint32_t HashOf(std::string_view key) const override {
    return (static_cast<uint32_t>(std::stoul(std::string(key.substr(1)))) << shift_) | 0x42u;
  }

 private:
  int shift_;
};

std::vector<std::string> Walk(const TStringHashTrie& trie) {
  std::vector<std::string> keys;
  trie.ForEach(nullptr, [&](void*, const std::string& key, bool&, void*) { keys.push_back(key); });
  return keys;
}

int Value(const TStringHashTrie& trie, std::string_view key) {
  void* value = nullptr;
  return trie.Find(key, value) ? static_cast<int>(reinterpret_cast<intptr_t>(value)) : -1;
}

void* AsValue(intptr_t n) { return reinterpret_cast<void*>(n); }

TEST(StringHashTrie, AddFindReplaceDelete) {
  TStringHashTrie trie;
  void* value = nullptr;
  EXPECT_FALSE(trie.Find("x", value));
  EXPECT_FALSE(trie.Delete("x"));
  trie.Add("one", AsValue(1));
  trie.AddValue("two", AsValue(2));
  trie.Add("one", AsValue(11));
  EXPECT_EQ(Value(trie, "one"), 11);
  EXPECT_TRUE(trie.Lookup("two", value));
  EXPECT_TRUE(trie.Delete("one"));
  EXPECT_EQ(Value(trie, "one"), -1);
  EXPECT_EQ(Value(trie, "two"), 2);
}

TEST(StringHashTrie, CaseModes) {
  TStringHashTrie folded;
  folded.Add("abc", AsValue(1));
  folded.Add("a\xE7\xE3o", AsValue(2));
  EXPECT_EQ(Value(folded, "ABC"), 1);
  EXPECT_EQ(Value(folded, "A\xC7\xC3O"), 2);

  TStringHashTrie exact;
  exact.CaseSensitive = true;
  exact.Add("abc", AsValue(1));
  EXPECT_EQ(Value(exact, "ABC"), -1);
  EXPECT_EQ(Value(exact, "abc"), 1);
}

TEST(StringHashTrie, NineKeysSharingTheLowByteAllStayFindable) {
  std::map<uint32_t, std::vector<std::string>> by_low_byte;
  std::vector<std::string>* nine = nullptr;
  for (int i = 0; !nine; ++i) {
    std::string key = "item" + std::to_string(i);
    auto& keys = by_low_byte[CRC32String(AnsiUpperCase(key)) & 0xFF];
    keys.push_back(key);
    if (keys.size() == 9) nine = &keys;
  }
  TStringHashTrie trie;
  for (size_t i = 0; i < nine->size(); ++i) trie.Add((*nine)[i], AsValue(static_cast<intptr_t>(i)));
  for (size_t i = 0; i < nine->size(); ++i) EXPECT_EQ(Value(trie, (*nine)[i]), static_cast<int>(i));
  EXPECT_EQ(Walk(trie).size(), 9u);
}

TEST(StringHashTrie, NinthLeafTurnsTheChainIntoAChildNode) {
  ChosenHashTrie trie(8);
  for (int i = 1; i <= 8; ++i) trie.Add("k" + std::to_string(i), AsValue(i));
  // One chain, most recent leaf first.
  EXPECT_EQ(Walk(trie), (std::vector<std::string>{"k8", "k7", "k6", "k5", "k4", "k3", "k2", "k1"}));
  trie.Add("k9", AsValue(9));
  // Now a child node, whose slots follow the hash's second byte.
  EXPECT_EQ(Walk(trie), (std::vector<std::string>{"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"}));
  trie.Add("k0", AsValue(10));
  EXPECT_EQ(Walk(trie).front(), "k0");
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(Value(trie, "k" + std::to_string(i)), i);
}

TEST(StringHashTrie, EqualHashesShareAChainInsteadOfSplittingForever) {
  ChosenHashTrie trie(0);  // two groups of twenty keys with one hash each
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) {
    std::string key = "k" + std::to_string(i % 2) + "-" + std::to_string(i);
    trie.Add(key, AsValue(i + 1));
    keys.push_back(key);
  }
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Value(trie, keys[i]), i + 1);
  EXPECT_TRUE(trie.Delete(keys[17]));
  EXPECT_EQ(Value(trie, keys[17]), -1);
  EXPECT_EQ(Walk(trie).size(), 39u);
}

TEST(StringHashTrie, ForEachStopsAfterTheChainItWasSetIn) {
  ChosenHashTrie trie(0);  // "k<n>" lands in slot n | 0x42
  trie.Add("k0", AsValue(1));
  trie.Add("k256", AsValue(2));  // same slot as k0
  trie.Add("k1", AsValue(3));    // the next slot
  int list_marker = 0;
  std::vector<std::string> seen;
  trie.ForEach(&list_marker, [&](void* list, const std::string& key, bool& stop, void*) {
    EXPECT_EQ(list, &list_marker);
    seen.push_back(key);
    stop = true;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"k256", "k0"}));
}

TEST(StringHashTrie, OwnedValuesAreFreedOnReplaceDeleteAndDestroy) {
  int live = 0;
  {
    TStringHashTrie trie;
    trie.OwnsValues = true;
    trie.Add("a", static_cast<TObject*>(new Counted(live)));
    trie.Add("a", static_cast<TObject*>(new Counted(live)));
    EXPECT_EQ(live, 1);
    trie.Add("b", static_cast<TObject*>(new Counted(live)));
    trie.Delete("b");
    EXPECT_EQ(live, 1);
    trie.Add("c", static_cast<TObject*>(new Counted(live)));
  }
  EXPECT_EQ(live, 0);

  TStringHashTrie memory;  // the leak checker reports any block left behind
  memory.OwnsValues = true;
  memory.ValuesAreMemory = true;
  memory.Add("m", std::malloc(8));
  memory.Add("n", std::malloc(8));
}

}  // namespace
}  // namespace kuv
