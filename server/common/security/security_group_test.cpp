// Security groups over the security storage (its batch, cache and streams)
// with a host of the test's own: the signed records, their merges, the
// access lists of the root and the sample provider module.
#include "server/common/security/security_group.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/cp1252.h"
#include "server/common/security/access_list_cache.h"
#include "server/common/security/access_list_format.h"
#include "server/common/security/provider_pool.h"
#include "server/common/security/security_group_root.h"
#include "server/common/security/storage_cache.h"
#include "server/common/security/storage_test_host.h"

namespace kuv {
namespace {

// Generated once and shared by the tests, since roots that exchange records must hold matching
// keys and making one is slow.
const TPublicKey& TestKey() {
  static const TPublicKey key = GenerateElGamalKey(1024);
  return key;
}

TPublicKey VerifyingKey() {
  TPublicKey key = TestKey();
  key.X.reset();
  return key;
}

// Only Exception is turned into text; anything else thrown escapes to the test framework. The
// placeholder makes a missing error show up as a plain mismatch.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "<no error>";
}

const std::string kNameChanged("Erro de segurança: o nome do grupo de usuários foi alterado."_w);

std::vector<std::pair<std::string, uint8_t>> States(TSecurityList& list) {
  std::vector<std::pair<std::string, uint8_t>> states;
  for (const auto& access : list.Accesses()) states.emplace_back(access->Key, access->State);
  return states;
}

TAccessRec Item(const char* key, uint8_t granted) {
  TAccessRec rec;
  rec.Caption = key;
  rec.Key = key;
  rec.Granted = granted;
  return rec;
}

class Groups : public ::testing::Test {
 protected:
  void SetUp() override { storage_ = std::make_unique<TFakeStorage>(host_); }

  // A root over a new storage of the same host, as another process would open it.
  std::unique_ptr<TSecurityGroupRoot> OpenRoot(const TPublicKey& key, bool readOnly) {
    // The root does not own its storage, so the fixture keeps it alive until the test ends.
    stores_.push_back(std::make_unique<TFakeStorage>(host_));
    auto root = std::make_unique<TSecurityGroupRoot>();
    root->SetKeys(TPrivateKey{}, key, readOnly);
    root->SetStorage(stores_.back().get());
    root->Load();
    return root;
  }
  // The root is not loaded here, so lists and members added next do not raise its change counter
  // until something loads or saves it.
  std::unique_ptr<TSecurityGroupRoot> NewRoot() {
    auto root = std::make_unique<TSecurityGroupRoot>();
    root->SetKeys(TPrivateKey{}, TestKey(), false);
    root->SetStorage(storage_.get());
    return root;
  }
  void Put(const std::string& name, const std::string& data) {
    // The checksum is computed from the given data, so an altered record still carries a matching
    // one and the group's own checks have to catch it.
    host_.Values[name] = {data, static_cast<int32_t>(ValueChecksum(data)), {}, {}, {}};
  }
  void StoreAccessList(const std::string& name, int32_t checksum, std::vector<TAccessRec> items) {
    TStoredAccessList stored{checksum, name, std::move(items)};
    TMemoryStream stream;
    WriteStoredAccessList(stream, stored);
    Put("ACCESSLIST=" + name, stream.ToString());
  }

  // Declared before the storages built on it, so it is destroyed after them.
  TFakeHost host_;
  std::unique_ptr<TFakeStorage> storage_;
  std::vector<std::unique_ptr<TFakeStorage>> stores_;
};

TEST_F(Groups, ASavedTreeLoadsInARootHoldingOnlyThePublicKey) {
  {
    auto root = NewRoot();
    TSecurityList& list = root->AddList("vendas");
    list.Add("V", TSecurityList::kGranted, 0);
    list.Add("C", TSecurityList::kDenied, 0);
    root->AddFilter({"regiao", "UF='SP'", "x"});
    root->AddMember("a").AddMember("b");
    root->Save(true);
    // The root opened below uses another storage, so the pending writes must reach the shared host
    // first.
    storage_->Flush();
  }
  EXPECT_EQ(host_.Values.count("GROUP=root\\a\\b"), 1u);
  auto root = OpenRoot(VerifyingKey(), true);
  ASSERT_EQ(root->ListCount(), 1);
  EXPECT_EQ(States(root->List(0)), (std::vector<std::pair<std::string, uint8_t>>{{"V", 0}, {"C", 1}}));
  EXPECT_EQ(root->Filter(root->IndexOfFilter("REGIAO")).Text1, "UF='SP'");
  TSecurityGroup* a = root->MemberByName("A");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->ListCount(), 1);
  EXPECT_EQ(States(a->List(0)), (std::vector<std::pair<std::string, uint8_t>>{{"V", 0}})) << "denied not copied";
  // Both counters are 0: the root was changed while unloaded, and Check copied its counter to the
  // member in place of the initial -1.
  EXPECT_EQ(a->ParentCounter(), root->ChangeCounter());
  EXPECT_TRUE(a->HasMembers());
  ASSERT_NE(a->MemberByName("b"), nullptr);
  EXPECT_FALSE(a->Modified());
  EXPECT_EQ(ErrorOf([&] { root->Save(false); }), "Saving of group not allowed");
  // The member b was saved under the name "b", which is accepted as the last part of this path;
  // the group opened here is named by the whole path.
  TSecurityGroup& b = root->GroupByPath("root\\a\\b");
  EXPECT_EQ(&root->GroupByPath("ROOT\\A\\B"), &b);
  EXPECT_EQ(b.Name(), "root\\a\\b");
  EXPECT_TRUE(b.Loaded());
}

TEST_F(Groups, AGroupWithoutARecordLoadsEmptyAndStaysModified) {
  auto root = NewRoot();
  TSecurityGroup& x = root->GroupByPath("root\\x");
  EXPECT_TRUE(x.Loaded());
  EXPECT_TRUE(x.Modified());
  EXPECT_EQ(x.ListCount(), 0);
  // The name in this record is the whole path, because GroupByPath created the group; the second
  // root reads it back by the same path.
  x.Save(false);
  storage_->Flush();
  ASSERT_EQ(host_.Values.count("GROUP=root\\x"), 1u);
  auto other = OpenRoot(TestKey(), false);
  EXPECT_FALSE(other->GroupByPath("root\\x").Modified());
  EXPECT_EQ(other->MemberByName("x"), nullptr) << "the root has no record; x is not yet its member";
}

TEST_F(Groups, AnyChangedByteOfARecordFailsTheLoadAndLeavesTheGroupUnloaded) {
  {
    auto root = NewRoot();
    root->AddList("vendas").Add("V", 0, 0);
    root->AddMember("a");
    root->Save(true);
    storage_->Flush();
  }
  const std::string record = host_.Values["GROUP=root\\a"].Data;
  std::vector<std::string> tampered;
  // Flips one bit in each byte in turn. A failing case number below record.size() is the position
  // of the changed byte; the next three are the cuts and the last is the added byte.
  for (size_t i = 0; i < record.size(); ++i) {
    tampered.push_back(record);
    tampered.back()[i] = static_cast<char>(tampered.back()[i] ^ 0x20);
  }
  for (size_t n : {size_t{1}, size_t{4}, record.size() - 1}) tampered.push_back(record.substr(0, n));
  tampered.push_back(record + "x");
  for (size_t i = 0; i < tampered.size(); ++i) {
    Put("GROUP=root\\a", tampered[i]);
    // Each case needs a fresh root. The root's own record is intact, so a is still listed and the
    // failure comes from loading a.
    auto root = OpenRoot(TestKey(), false);
    TSecurityGroup* a = root->MemberByName("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ErrorOf([&] { a->Load(); }), kGroupLoadError) << "case " << i;
    EXPECT_FALSE(a->Loaded());
  }
}

TEST_F(Groups, ARecordCopiedUnderAnotherGroupsKeyIsRefused) {
  {
    auto root = NewRoot();
    root->AddMember("a");
    root->AddMember("b").AddList("x");
    root->Save(true);
    storage_->Flush();
  }
  // The copied record is properly signed, so the name check has to refuse it: "b" is neither "a"
  // nor "root\a".
  Put("GROUP=root\\a", host_.Values["GROUP=root\\b"].Data);
  auto root = OpenRoot(TestKey(), false);
  EXPECT_EQ(ErrorOf([&] { root->MemberByName("a")->Load(); }), kNameChanged);
  EXPECT_EQ(ErrorOf([&] { root->GroupByPath("root\\a"); }), kNameChanged);
  EXPECT_EQ(root->GroupByPath("root\\b").ListCount(), 1) << "its own record opens by path";
}

TEST_F(Groups, KeysThatCannotSignGiveTheBoundedErrorAndStoreNothing) {
  // With Y changed, signatures no longer verify under this key, so signing gives up after
  // kSignTries attempts.
  TPublicKey wrong = TestKey();
  *wrong.Y += 1;
  auto root = std::make_unique<TSecurityGroupRoot>();
  root->SetKeys(TPrivateKey{}, wrong, false);
  root->SetStorage(storage_.get());
  EXPECT_EQ(ErrorOf([&] { root->Save(false); }),
            "Could not save group. Security check failed (signature does not verify)");
  // Signing comes before the write stream is opened, so nothing is pending and the group is still
  // due for saving.
  EXPECT_FALSE(storage_->HasPendingWrites());
  EXPECT_TRUE(root->Modified());
  TSecurityGroupRoot unbound;
  unbound.SetKeys(TPrivateKey{}, TestKey(), false);
  EXPECT_EQ(ErrorOf([&] { unbound.Save(false); }), "Saving of group not allowed");
  // A group with no parent that is not a root: Load needs the root and raises, while Check returns
  // before loading.
  TSecurityGroup orphan("o", nullptr);
  EXPECT_EQ(ErrorOf([&] { orphan.Load(); }), "Root group not found");
  EXPECT_FALSE(orphan.Check());
}

TEST_F(Groups, MembersMergeTheirParentsStates) {
  StoreAccessList("vendas", 1, {Item("V", 1), Item("C", 0), Item("E", 1), Item("N", 1)});
  auto root = NewRoot();
  TSecurityList& mine = root->AddList("vendas");
  // The states are written as numbers here: 0 granted, 1 denied, 2 passed down.
  mine.Add("V", 0, 0);
  mine.Add("C", 1, 0);
  mine.Add("E", 2, 0);
  TSecurityGroup& a = root->AddMember("a");
  EXPECT_TRUE(a.Check()) << "a copy of the list";
  using TStates = std::vector<std::pair<std::string, uint8_t>>;
  EXPECT_EQ(States(a.List(0)), (TStates{{"V", 0}, {"E", 2}}));
  mine.Add("N", 0, 0);
  EXPECT_FALSE(a.Check()) << "new keys take their defaults, no granted state changed";
  // A stored access list carries no Granted: every new key defaults to denied.
  EXPECT_EQ(States(a.List(0)), (TStates{{"V", 0}, {"E", 2}, {"C", 1}, {"N", 1}}));
  // Grants N by hand, so that the parent's passed-down state has a granted one to lower from 0 to
  // 2. V goes from 0 to 1 because a denying parent wins.
  a.List(0).Find("N")->State = 0;
  const int32_t counter = a.ChangeCounter();
  mine.Find("V")->State = 1;
  mine.Find("N")->State = 2;
  EXPECT_TRUE(a.Check());
  EXPECT_EQ(States(a.List(0)), (TStates{{"V", 1}, {"E", 2}, {"C", 1}, {"N", 2}}));
  EXPECT_TRUE(a.Modified());
  // Grows by two here, once from the list's merge and once from Check.
  EXPECT_GT(a.ChangeCounter(), counter);
  EXPECT_EQ(a.ParentCounter(), root->ChangeCounter());
}

TEST_F(Groups, TheRootTakesEveryItemOfAChangedAccessList) {
  StoreAccessList("vendas", 5, {Item("V", 0), Item("C", 0)});
  auto root = NewRoot();
  TSecurityList& list = root->AddList("vendas");
  // Equal to the stored list's checksum, so the merge is skipped even though the accesses differ.
  list.SetChecksum(5);
  list.Add("V", 1, 0);
  list.Add("Z", 0, 0);
  using TStates = std::vector<std::pair<std::string, uint8_t>>;
  EXPECT_FALSE(root->Check()) << "same checksum";
  EXPECT_EQ(States(list), (TStates{{"V", 1}, {"Z", 0}}));
  // A differing checksum forces the merge: V goes from 1 to 0 and C is added. Z is not in the
  // access list but survives, since purging runs only when nothing else changed.
  list.SetChecksum(4);
  EXPECT_TRUE(root->Check());
  EXPECT_EQ(States(list), (TStates{{"V", 0}, {"Z", 0}, {"C", 0}})) << "a change: nothing purged";
  EXPECT_EQ(list.Checksum(), 5);
  // The last merge set the checksum to 5, so it is put back to force another; this one finds
  // nothing to grant or add and gets to purge Z.
  list.SetChecksum(4);
  EXPECT_TRUE(root->Check()) << "the vanished granted key is purged";
  EXPECT_EQ(States(list), (TStates{{"V", 0}, {"C", 0}}));
}

TEST_F(Groups, TheRootRebuildsItsListsFromTheProviderModule) {
  auto root = NewRoot();
  root->SetFolder(KUV_PROVIDER_FOLDER);
  root->AddList("vendas");
  // The first call finds no stored list, writes one and returns without running Check.
  EXPECT_TRUE(root->UpdateAccessLists()) << "the stored list is written";
  EXPECT_TRUE(root->List(0).Accesses().empty()) << "the root's merge waits for the next update";
  ASSERT_TRUE(storage_->HasPendingWrites());
  EXPECT_TRUE(root->UpdateAccessLists()) << "nothing rewritten: the root merges";
  std::vector<std::string> keys;
  for (const auto& access : root->List(0).Accesses()) keys.push_back(access->Key);
  EXPECT_EQ(keys, (std::vector<std::string>{"V", "C", "E", ""}));
  EXPECT_FALSE(root->UpdateAccessLists());
  // The options alter the list and with it the checksum, so the stored copy is written again.
  root->SetOptions("crm=0");
  EXPECT_TRUE(root->RebuildAccessLists());
  IntfPtr<IAccessList> inUse = root->AccessListByName("VENDAS");
  EXPECT_EQ(inUse->Count(), 3) << "Clientes is switched off";
  root->AddList("nada");
  EXPECT_EQ(ErrorOf([&] { root->RebuildAccessLists(); }), "Could not load SecurityList nada");
  EXPECT_EQ(ErrorOf([&] { ProviderPool().GetList("../tests/vendas", KUV_PROVIDER_FOLDER); }),
            "Could not load SecurityList ../tests/vendas");
}

TEST_F(Groups, SavingTheRootRecursivelyChecksAndSavesTheMembersAfterIt) {
  auto root = NewRoot();
  root->AddList("vendas").Add("V", 0, 0);
  TSecurityGroup& a = root->AddMember("a");
  a.AddMember("b");
  root->Save(true);
  std::vector<std::string> order;
  // The batch still holds the unflushed writes, and walking it shows their order: parent before
  // member, down to b.
  TkuvRecordset& batch = storage_->Batch();
  for (batch.First(); !batch.Eof(); batch.Next()) order.push_back(batch.GetValueByIndex(0).ToString());
  EXPECT_EQ(order, (std::vector<std::string>{"GROUP=root", "GROUP=root\\a", "GROUP=root\\a\\b"}));
  EXPECT_EQ(a.ListCount(), 1);
  EXPECT_FALSE(a.Modified());
  EXPECT_EQ(ErrorOf([&] { root->List(1); }), "List index out of bounds (1)");
}

}  // namespace
}  // namespace kuv
