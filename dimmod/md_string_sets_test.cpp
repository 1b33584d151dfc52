// String sets, suppressed dimensions and the component a condition holds
// until that component is destroyed.
#include "dimmod/md_string_sets.h"

#include <gtest/gtest.h>

#include "dimmod/md_condition.h"
#include "dimmod/md_object_sets.h"
#include "dimmod/md_model_test_util.h"

namespace kuv::MDModel {
namespace {

// Counts destructions in a variable of the test, which must outlive the sets that own these
// objects.
class TCounted : public TObject {
 public:
  explicit TCounted(int& frees) : frees_(frees) {}
  ~TCounted() override { ++frees_; }

 private:
  int& frees_;
};

TEST(StringSetTest, HoldsEachTextOnceIgnoringCase) {
  TStringSet set;
  EXPECT_EQ(set.Add("abc"), 0);
  EXPECT_EQ(set.AddObject("Abc", nullptr), -1);
  // Counts stay at one entry here, so the next insert makes two: "first" at 0 and "abc" at 1.
  set.Insert(0, "ABC");  // present: nothing happens
  set.Insert(0, "first");
  EXPECT_EQ(set.Count(), 2);
  set.Put(1, "ABC");  // its own entry in another case
  EXPECT_EQ(set.Strings(1), "ABC");
  EXPECT_EQ(ErrorOf([&] { set.Put(0, "abc"); }), "Name already exists in set:abc");
  set.Put(0, "novo");
  // The renamed entry must no longer be found under its old text.
  EXPECT_FALSE(set.Exists("first"));
  set.Remove("NOVO");
  EXPECT_FALSE(set.Exists("novo"));
  EXPECT_EQ(set.Count(), 1);
  set.PutObject(-1, nullptr);
  set.Clear();
  EXPECT_FALSE(set.Exists("abc"));
}

// A large set is hashed: renames, removals and case still hold.
TEST(StringSetTest, AGrownSetStillHoldsEachTextOnce) {
  TStringSet set;
  // The 32nd name builds the hash, so the checks below run against it.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(set.Add("name" + std::to_string(i)), i);
  EXPECT_EQ(set.Add("NAME42"), -1);
  set.Put(42, "Renamed");
  EXPECT_FALSE(set.Exists("name42"));
  EXPECT_TRUE(set.Exists("RENAMED"));
  EXPECT_EQ(ErrorOf([&] { set.Put(0, "renamed"); }), "Name already exists in set:renamed");
  set.Remove("NAME7");
  EXPECT_FALSE(set.Exists("name7"));
  // Removing name7 left 99 entries, so it comes back at the end, at index 99.
  EXPECT_EQ(set.Add("name7"), 99);
  set.Delete(0);
  EXPECT_FALSE(set.Exists("name0"));
  // The renamed entry stood at 42 and moved down twice, once for name7 and once for name0.
  EXPECT_EQ(set.IndexOf("renamed"), 40);
  set.Clear();
  EXPECT_FALSE(set.Exists("renamed"));
  // Clear drops the hash with the entries; a stale key would make this return -1.
  EXPECT_EQ(set.Add("renamed"), 0);
}

// The running count shows when an object is freed: on replacement, Delete, Clear and the end of
// the set.
TEST(StringSetTest, ObjectSetFreesEachObjectOnce) {
  int frees = 0;
  {
    TStringObjectSet set;
    auto* kept = new TCounted(frees);
    set.AddObject("a", kept);
    set.PutObject(0, kept);  // the same object: not freed
    EXPECT_EQ(frees, 0);
    set.PutObject(0, new TCounted(frees));
    EXPECT_EQ(frees, 1);
    set.AddObject("b", new TCounted(frees));
    set.Delete(1);
    EXPECT_EQ(frees, 2);
    set.AddObject("c", new TCounted(frees));
    set.Clear();
    // Two more at once: the replacement stored under "a" and the object of "c".
    EXPECT_EQ(frees, 4);
    set.AddObject("d", new TCounted(frees));
  }
  EXPECT_EQ(frees, 5);
}

// Each new item lands at 0 because it sorts before those held, giving data, Produto,
// vendas.cliente. The final five frees are the refused duplicate, the deleted "data", the group
// entry, and the two items left when the list ends.
TEST(StringSetTest, UniverseSetsAndGroupsAreSortedAndOwnTheirItems) {
  int frees = 0;
  {
    TMDOSetList sets(nullptr);
    EXPECT_EQ(sets.AddObject("vendas.cliente", std::make_unique<TCounted>(frees)), 0);
    EXPECT_EQ(sets.AddObject("Produto", std::make_unique<TCounted>(frees)), 0);
    EXPECT_EQ(sets.AddObject("data", std::make_unique<TCounted>(frees)), 0);
    EXPECT_EQ(sets.AddObject("PRODUTO", std::make_unique<TCounted>(frees)), 1);  // held: the new item is freed
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(sets.Strings(1), "Produto");
    EXPECT_EQ(sets.FindSet("produto"), sets.Objects(1));
    EXPECT_EQ(sets.FindSet("nada"), nullptr);
    sets.Delete(0);
    EXPECT_EQ(frees, 2);
    EXPECT_EQ(sets.IndexOf("VENDAS.CLIENTE"), 1);
    TMDOGroupList groups(nullptr);
    groups.AddObject("g", std::make_unique<TCounted>(frees));
    // FindGroup also looks at the type of the object, while IndexOf below finds the same entry by
    // its text alone.
    EXPECT_EQ(groups.FindGroup("G"), nullptr);  // an entry that is no group
    EXPECT_EQ(groups.IndexOf("G"), 0);
    groups.Clear();
    EXPECT_EQ(frees, 3);
    EXPECT_EQ(groups.Count(), 0);
  }
  EXPECT_EQ(frees, 5);
}

TEST(StringSetTest, SuppressedDimensionKeepsItsFirstFlag) {
  TSupressedDims dims;
  EXPECT_EQ(dims.Add("tempo", 1), 0);
  EXPECT_EQ(dims.Add("TEMPO", 2), -1);
  // The refused second Add must not overwrite the stored flag with 2.
  EXPECT_EQ(static_cast<TSupressedDimsInfo*>(dims.Objects(0))->Flag, 1);
}

// Conditions point to components they do not own, so destroying a component has to clear the
// pointer in whichever conditions still hold it.
TEST(StringSetTest, ConditionForgetsItsComponentWhenItIsDestroyed) {
  TMDConditionList list;
  TMDCondition& condition = list.AddCondition();
  TMDCondition& copy = list.AddCondition();
  auto first = std::make_unique<TComponent>();
  auto second = std::make_unique<TComponent>();
  condition.SetComponent(first.get());
  condition.SetComponent(second.get());
  first.reset();  // no longer watched: nothing to clear
  EXPECT_EQ(condition.Component(), second.get());
  // Assign must make the copy watch the component too, or its pointer would dangle after the reset
  // below.
  copy.Assign(condition);
  second.reset();
  EXPECT_EQ(condition.Component(), nullptr);
  EXPECT_EQ(copy.Component(), nullptr);
}

}  // namespace
}  // namespace kuv::MDModel
