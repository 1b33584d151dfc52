#include "server/common/hash/hash_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "server/common/hash/counted_for_tests.h"

namespace kuv {
namespace {

using test::Counted;

// The bucket rules written out independently of the table.
uint32_t ExactBucket(const std::string& key, uint32_t buckets) {
  auto h = static_cast<int32_t>(SuperFastHash(key.data(), static_cast<int>(key.size()) - 1));
  int32_t r = h % static_cast<int32_t>(buckets);
  return static_cast<uint32_t>(r < 0 ? -r : r);
}

uint32_t FoldedBucket(const std::string& key, uint32_t buckets) {
  uint32_t h = 0;
  for (unsigned char c : key) {
    h += (c >= 'a' && c <= 'z') ? c - 32 : c;
    h += h << 10;
    h ^= h >> 6;
  }
  int32_t r = static_cast<int32_t>(h) % static_cast<int32_t>(buckets);
  return static_cast<uint32_t>(r < 0 ? -r : r);
}

void* AsData(Counted* c) { return static_cast<TObject*>(c); }

std::vector<std::string> Keys(THashList& list) {
  std::vector<std::string> keys;
  list.ForEach([&](THashList&, const std::string& key, bool&, void*) { keys.push_back(key); });
  return keys;
}

// Keys of a table of 61 buckets (exact mode): three that share one bucket
// and a few that each have a bucket of their own.
struct KeyPlan {
  std::vector<std::string> shared;
  std::vector<std::string> alone;
};

KeyPlan PlanKeys() {
  std::map<uint32_t, std::vector<std::string>> by_bucket;
  for (int i = 0; i < 200; ++i) {
    std::string key = "key" + std::to_string(i) + "x";
    by_bucket[ExactBucket(key, 61)].push_back(key);
  }
  KeyPlan plan;
  for (auto& [bucket, keys] : by_bucket) {
    if (plan.shared.empty() && keys.size() >= 3) plan.shared.assign(keys.begin(), keys.begin() + 3);
    else if (plan.alone.size() < 4) plan.alone.push_back(keys.front());
  }
  return plan;
}

TEST(HashList, BucketCountIsThePrimeAboveTheWantedCount) {
  struct Case {
    int wanted;
    uint32_t buckets;
    int fewest = 50;
  } cases[] = {{-5, 61},   {0, 61},      {10, 61},      {50, 61},  {100, 127}, {255, 307},
               {1000, 1201}, {10000, 12007}, {0, 11, 8}, {4, 11, 8}, {20, 29, 8}, {0, 2, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(THashList(c.wanted, c.fewest).BucketCount(), c.buckets) << c.wanted << " " << c.fewest;
}

TEST(HashList, SetCapacityOnlyGrowsAndDiscardsTheItems) {
  THashList list(10);
  list.AddKey("a");
  list.SetCapacity(40);
  EXPECT_EQ(list.BucketCount(), 61u);
  EXPECT_TRUE(list.Contains("a"));
  list.SetCapacity(100);
  EXPECT_EQ(list.BucketCount(), 127u);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.Contains("a"));
  list.AddKey("b");
  EXPECT_TRUE(list.Contains("b"));
}

TEST(HashList, AddFindContainsRemove) {
  THashList list;
  int a = 1, b = 2;
  list.Add("alpha", &a);
  list.Add("beta", &b);
  void* data = nullptr;
  ASSERT_TRUE(list.Find("beta", data));
  EXPECT_EQ(data, &b);
  EXPECT_FALSE(list.Find("gamma", data));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.Remove("alpha"));
  EXPECT_FALSE(list.Remove("alpha"));
  EXPECT_FALSE(list.Contains("alpha"));
  EXPECT_EQ(list.Count(), 1);
  list.Clear();
  EXPECT_FALSE(list.Contains("beta"));
  list.Add("beta", &a);
  ASSERT_TRUE(list.Find("beta", data));
  EXPECT_EQ(data, &a);
}

// A clear empties every bucket whether the table is sparse (a few keys,
// two of them in one bucket) or well filled, and the table is as new after.
TEST(HashList, ClearEmptiesSparseAndFullTablesAlike) {
  for (const int keys : {3, 600}) {
    THashList list(1000);
    const auto bucket = [&](const std::string& name) { return ExactBucket(name, list.BucketCount()); };
    std::vector<std::string> names = {"k0", "k1"};
    for (int i = 2; static_cast<int>(names.size()) < keys; ++i) {
      const std::string name = "k" + std::to_string(i);
      if (keys > 3 || bucket(name) == bucket("k0")) names.push_back(name);
    }
    int value = 0;
    for (int round = 0; round < 2; ++round) {
      for (const std::string& name : names) list.Add(name, &value);
      EXPECT_EQ(list.Count(), keys) << keys;
      list.Clear();
      EXPECT_EQ(list.Count(), 0) << keys;
      for (const std::string& name : names) EXPECT_FALSE(list.Contains(name)) << keys << " " << name;
    }
  }
}

TEST(HashList, CollisionsFollowTheBucketRuleOfEachMode) {
  for (THashCompare mode : {THashCompare::Exact, THashCompare::IgnoreCase}) {
    THashList list;
    list.SetCompareMode(mode);
    std::set<uint32_t> used;
    int expected = 0;
    for (int i = 0; i < 40; ++i) {
      std::string key = "Name" + std::to_string(i * 7919) + "q";
      uint32_t bucket = mode == THashCompare::Exact ? ExactBucket(key, 61) : FoldedBucket(key, 61);
      expected += used.insert(bucket).second ? 0 : 1;
      list.AddKey(key);
    }
    EXPECT_EQ(list.Collisions(), expected) << static_cast<int>(mode);
  }
}

TEST(HashList, ExactModeHashesTheKeyWithoutItsLastByte) {
  THashList list;
  list.AddKey("a");
  list.AddKey("b");  // one-byte keys hash as the empty key: same bucket
  list.AddKey("");   // the empty key hashes as length -1
  EXPECT_EQ(list.Collisions(), ExactBucket("", 61) == ExactBucket("a", 61) ? 2 : 1);
  EXPECT_TRUE(list.Contains("a") && list.Contains("b") && list.Contains(""));
}

TEST(HashList, ComparisonModes) {
  THashList exact;
  exact.AddKey("abc");
  exact.AddKey("ABC");
  EXPECT_EQ(exact.Count(), 2);

  THashList folded;
  folded.SetCompareMode(THashCompare::IgnoreCase);
  folded.AddKey("abc");
  EXPECT_TRUE(folded.Contains("ABC"));
  EXPECT_THROW(folded.AddKey("aBc"), Exception);
  // Only a..z fold: accented letters stay distinct.
  folded.AddKey("\xE7");
  EXPECT_FALSE(folded.Contains("\xC7"));
}

TEST(HashList, DuplicatesModes) {
  int x = 1, y = 2;
  void* data = nullptr;

  THashList raising;
  raising.Add("k", &x);
  try {
    raising.Add("k", &y);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Duplicated item: k");
  }
  ASSERT_TRUE(raising.Find("k", data));
  EXPECT_EQ(data, &x);
  EXPECT_EQ(raising.Count(), 1);

  THashList ignoring;
  ignoring.SetDuplicates(THashDuplicates::Ignore);
  ignoring.Add("k", &x);
  ignoring.Add("k", &y);
  ASSERT_TRUE(ignoring.Find("k", data));
  EXPECT_EQ(data, &x);

  int live = 0;
  auto* first = new Counted(live);
  {
    THashList replacing;
    replacing.SetDuplicates(THashDuplicates::Replace);
    replacing.SetOwnership(THashOwnership::Object);
    replacing.Add("k", AsData(first));
    replacing.Add("k", AsData(new Counted(live)));
    EXPECT_EQ(live, 2);  // the replaced object is not freed
    EXPECT_EQ(replacing.Count(), 1);
  }
  EXPECT_EQ(live, 1);
  delete first;
}

TEST(HashList, OwnershipReleasesOnRemoveClearAndDestroy) {
  int live = 0;
  {
    THashList objects;
    objects.SetOwnership(THashOwnership::Object);
    for (const char* key : {"a", "bb", "ccc"}) objects.Add(key, AsData(new Counted(live)));
    objects.Remove("bb");
    EXPECT_EQ(live, 2);
    objects.Clear();
    EXPECT_EQ(live, 0);
    objects.Add("d", AsData(new Counted(live)));
  }
  EXPECT_EQ(live, 0);

  THashList memory;  // the leak checker reports any block left behind
  memory.SetOwnership(THashOwnership::Memory);
  memory.Add("m1", std::malloc(16));
  memory.Add("m2", std::malloc(16));
  memory.Remove("m1");
}

class HashListOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    plan_ = PlanKeys();
    ASSERT_EQ(plan_.shared.size(), 3u);
    ASSERT_EQ(plan_.alone.size(), 4u);
    list_.SetOnRemove([this](THashList&, void* data) {
      notified_.push_back(data ? *static_cast<std::string*>(data) : "<nil>");
    });
  }
  void Add(const std::string& key, bool nil = false) {
    names_.push_back(key);
    list_.Add(key, nil ? nullptr : &names_.back());
  }

  KeyPlan plan_;
  std::list<std::string> names_;  // stable addresses for the data pointers
  std::vector<std::string> notified_;
  THashList list_;  // destroyed first: it notifies into the members above
};

TEST_F(HashListOrder, ClearNotifiesInOccupationOrderRootFirst) {
  const auto& s = plan_.shared;
  const auto& a = plan_.alone;
  Add(a[0]);
  Add(s[0]);
  Add(a[1]);
  Add(s[1], /*nil=*/true);
  Add(a[2], /*nil=*/true);  // a lone item with nil data: passed over
  Add(s[2]);
  list_.Clear();
  EXPECT_EQ(notified_, (std::vector<std::string>{a[0], s[0], "<nil>", s[2], a[1]}));
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(list_.Collisions(), 0);
  EXPECT_EQ(list_.BucketCount(), 61u);
}

TEST_F(HashListOrder, RemovalKeepsOccupationOrderAndChain) {
  const auto& s = plan_.shared;
  const auto& a = plan_.alone;
  Add(a[0]);
  Add(s[0]);
  Add(s[1]);
  Add(s[2]);
  Add(a[1]);
  EXPECT_TRUE(list_.Remove(s[0]));  // the root: the first chain item moves up
  EXPECT_EQ(notified_, (std::vector<std::string>{s[0]}));
  EXPECT_TRUE(list_.Contains(s[1]) && list_.Contains(s[2]));
  EXPECT_EQ(Keys(list_), (std::vector<std::string>{a[0], s[1], s[2], a[1]}));
  EXPECT_TRUE(list_.Remove(s[2]));  // the chain's tail
  EXPECT_TRUE(list_.Remove(a[0]));  // a lone root leaves the occupation chain
  Add(a[0]);
  EXPECT_EQ(Keys(list_), (std::vector<std::string>{s[1], a[1], a[0]}));
  EXPECT_EQ(list_.Count(), 3);
}

TEST_F(HashListOrder, AssignCopiesItemsInBucketOrderWithoutOwnership) {
  for (const auto& key : plan_.alone) Add(key);
  Add(plan_.shared[0]);
  Add(plan_.shared[1]);
  list_.SetCompareMode(THashCompare::Exact);
  list_.SetOwnership(THashOwnership::Object);
  THashList copy(1000);
  copy.AddKey("gone");
  copy.Assign(list_);
  list_.SetOwnership(THashOwnership::None);

  EXPECT_EQ(copy.BucketCount(), 61u);
  EXPECT_EQ(copy.Count(), 6);
  EXPECT_EQ(copy.Collisions(), 1);
  EXPECT_EQ(copy.Ownership(), THashOwnership::None);
  EXPECT_FALSE(copy.Contains("gone"));
  void* data = nullptr;
  ASSERT_TRUE(copy.Find(plan_.shared[1], data));
  EXPECT_EQ(*static_cast<std::string*>(data), plan_.shared[1]);
  std::vector<std::string> keys = Keys(copy);
  std::vector<uint32_t> buckets;
  for (const auto& key : keys) buckets.push_back(ExactBucket(key, 61));
  EXPECT_TRUE(std::is_sorted(buckets.begin(), buckets.end()));
}

// Keys on either side of the room a record keeps for a key, at roots and in
// chains, through removals (a chain's first item moves up to its root),
// copies and walks.
TEST(HashList, KeysOfEveryLengthAcrossTheRecordsOwnRoom) {
  for (size_t length : {0, 27, 28, 29, 64, 300}) {
    SCOPED_TRACE(length);
    THashList list(10);  // 13 buckets for 40 keys: long chains
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) {
      std::string key = std::to_string(i);
      key.resize(std::max(length, key.size()), 'k');
      keys.push_back(key);
    }
    for (const std::string& key : keys) list.AddKey(key);
    for (size_t i = 0; i < keys.size(); i += 2) EXPECT_TRUE(list.Remove(keys[i]));
    THashList copy;
    copy.Assign(list);
    std::vector<std::string> kept;
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(list.Contains(keys[i]), i % 2 == 1) << keys[i];
      EXPECT_EQ(copy.Contains(keys[i]), i % 2 == 1) << keys[i];
      if (i % 2 == 1) kept.push_back(keys[i]);
    }
    std::vector<std::string> walked = Keys(list);
    std::sort(walked.begin(), walked.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(walked, kept);
  }
}

TEST(HashList, ForEachStopsWhenAsked) {
  THashList list;
  for (const char* key : {"one", "two", "three"}) list.AddKey(key);
  int calls = 0;
  list.ForEach([&](THashList& l, const std::string&, bool& cont, void*) {
    EXPECT_EQ(&l, &list);
    EXPECT_TRUE(cont);
    cont = ++calls < 2;
  });
  EXPECT_EQ(calls, 2);
}

TEST(HashList, WithoutBucketsFindsNothingAndAddRecreatesThem) {
  THashList list;
  list.AddKey("a");
  list.FreeBuckets();
  void* data = nullptr;
  EXPECT_FALSE(list.Find("a", data));
  EXPECT_FALSE(list.Remove("a"));
  list.AddKey("a");
  EXPECT_TRUE(list.Contains("a"));
  EXPECT_EQ(list.BucketCount(), 61u);
}

TEST(HashList, LoadFromTextSizesTheTableAndAddsEachItem) {
  THashList list;
  std::string text;
  for (int i = 0; i < 100; ++i) text += "k" + std::to_string(i) + (i % 2 ? "," : " ");
  text += "\"with space\"";
  list.LoadFromText(text);
  EXPECT_EQ(list.BucketCount(), 127u);
  EXPECT_EQ(list.Count(), 101);
  EXPECT_TRUE(list.Contains("with space"));
  EXPECT_TRUE(list.Contains("k99"));
}

}  // namespace
}  // namespace kuv
