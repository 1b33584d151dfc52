/*
 * Checks the rebuild of the access lists against a fake host that holds the stored values and
 * records calls. SetUp stores a small signed tree with one list and one member, and Build runs a
 * rebuild on it and names the values that changed. The first run after SetUp stores only the
 * provider's list and the second signs the root again, so tests that need a particular stage call
 * Build to reach it.
 */
#include "server/system/root_access_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "server/common/security/security_group_root.h"
#include "server/common/security/storage_test_host.h"
#include "server/system/method_test_support.h"

namespace kuv {
namespace {

const TPublicKey& RootTestKey() {
  // Generated once and shared, so the tree stored by SetUp and the later rebuilds use the same
  // key.
  static const TPublicKey key = GenerateElGamalKey(1024);
  return key;
}

// Counts the calls that run at once.
class TOverlapStorage : public TFakeStorage {
 public:
  TOverlapStorage(TFakeHost& host, std::atomic<int>& active, std::atomic<int>& most)
      : TFakeStorage(host), active_(active), most_(most) {}
  std::unique_ptr<TkuvRecordset> CallRecordset(const std::string& transaction, TkuvRecordset& params) override {
    // The count includes this call: a rebuild running alone sees 1, two inside at once make it 2.
    const int now = ++active_;
    most_ = std::max(most_.load(), now);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // widens the window another call could enter
    std::unique_ptr<TkuvRecordset> answer = TFakeStorage::CallRecordset(transaction, params);
    --active_;
    return answer;
  }

 private:
  std::atomic<int>& active_;
  std::atomic<int>& most_;
};

class RootAccessList : public ::testing::Test {
 protected:
  // A stored tree: the root with the list "vendas" and its member "a".
  void SetUp() override {
    TFakeStorage storage(host_);
    TSecurityGroupRoot root;
    root.SetKeys(TPrivateKey{}, RootTestKey(), false);
    root.SetStorage(&storage);
    root.AddList("vendas");
    root.AddMember("a");
    root.Save(true);
    storage.Flush();
  }
  // One rebuild over a new storage; answers the names it wrote.
  std::vector<std::string> Build() {
    // A new storage for each run, so what the next run finds comes from the host's values and not
    // from state kept in an earlier storage.
    TFakeStorage storage(host_);
    std::map<std::string, std::string> old;
    for (const auto& [name, value] : host_.Values) old[name] = value.Data;
    BuildRootAccessList(storage, KUV_PROVIDER_FOLDER, PublicKeyToStr(RootTestKey()), "101");
    std::vector<std::string> written;
    // Compares contents, so a value written again with the same text does not count as written.
    for (const auto& [name, value] : host_.Values)
      if (old.count(name) == 0 || old[name] != value.Data) written.push_back(name);
    return written;
  }
  TFakeHost host_;
};

TEST_F(RootAccessList, ChangedListsResignTheTreeAndUnchangedOnesWriteNothing) {
  EXPECT_EQ(Build(), std::vector<std::string>{"ACCESSLIST=vendas"}) << "the provider's list is stored first";
  EXPECT_EQ(Build(), std::vector<std::string>{"GROUP=root"}) << "then merged into the root, signed again";
  host_.Calls.clear();
  EXPECT_TRUE(Build().empty());
  // Needed beside the empty result, as Build would not notice a group saved with unchanged text;
  // the recorded calls would.
  EXPECT_EQ(std::count(host_.Calls.begin(), host_.Calls.end(), "salvagrupo"), 0);

  // The re-signed root verifies with the public key alone and holds the
  // provider's items; its member, which nothing changed, still verifies.
  TPublicKey verifying = RootTestKey();
  verifying.X.reset();
  TFakeStorage storage(host_);
  TSecurityGroupRoot reader;
  reader.SetKeys(TPrivateKey{}, verifying, true);
  reader.SetStorage(&storage);
  reader.Load();
  ASSERT_EQ(reader.ListCount(), 1);
  std::vector<std::string> keys;
  for (const auto& access : reader.List(0).Accesses()) keys.push_back(access->Key);
  EXPECT_EQ(keys, (std::vector<std::string>{"V", "C", "E", ""}));
  EXPECT_NO_THROW(reader.GroupByPath("root\\a"));
}

// A failure leaves nothing pending and releases the lock for the next call.
TEST_F(RootAccessList, KeysOfAnotherTreeWriteNoGroup) {
  // Brings the tree to the stage where the next rebuild has to sign the root, so that the wrong
  // key comes into play.
  Build();
  TPublicKey wrong = RootTestKey();
  *wrong.Y += 1;
  TFakeStorage storage(host_);
  EXPECT_THROW(BuildRootAccessList(storage, KUV_PROVIDER_FOLDER, PublicKeyToStr(wrong), "1"), Exception);
  EXPECT_FALSE(storage.HasPendingWrites());
  // The same step now succeeds with the right key: the failed call changed no group, and a lock
  // still held would keep this one from returning.
  EXPECT_EQ(Build(), std::vector<std::string>{"GROUP=root"});
}

TEST_F(RootAccessList, OnlyTheAdminGroupMayRebuild) {
  host_.Calls.clear();
  try {
    CallMethod(&UsersBuildRootAccessList, "", {{"puk", Variant(PublicKeyToStr(RootTestKey()))}, {"prk", Variant("1")}});
    ADD_FAILURE() << "allowed";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Acesso negado: users.BuildRootAccessList exige o grupo ADMIN");
  }
  // No recorded call shows that the refusal comes before the storage is touched.
  EXPECT_TRUE(host_.Calls.empty());
}

TEST_F(RootAccessList, ConcurrentRebuildsRunOneAfterTheOther) {
  std::atomic<int> active{0}, most{0};
  // Each thread has its own storage but shares the host and the counters, so only the lock inside
  // BuildRootAccessList keeps the two apart.
  auto rebuild = [&] {
    TOverlapStorage storage(host_, active, most);
    BuildRootAccessList(storage, KUV_PROVIDER_FOLDER, PublicKeyToStr(RootTestKey()), "1");
  };
  std::thread first(rebuild), second(rebuild);
  first.join();
  second.join();
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(host_.Values.count("ACCESSLIST=vendas"), 1u);
}

}  // namespace
}  // namespace kuv
