/*
 * Tests the small system services by calling them directly, with no server running. The settings
 * and library tests work in a scratch folder. The class identifier tests send a test input through
 * ClassGetClassID and read OID from the output, while the test store's classes_ list shows which
 * rows were inserted. The window test gives the quota its own clock, so nothing waits.
 */
#include "server/system/utility_methods.h"

#include <gtest/gtest.h>

#include "platform/config/registry.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/system/kuvsystem_impl.h"
#include "server/system/method_test_support.h"
#include "server/system/system_store_for_tests.h"

using namespace kuv;

namespace {

TEST(ServerAddress, PrefersAnAddressOutside192) {
  const struct {
    std::vector<std::string> found;
    std::string answer;
  } cases[] = {{{"192.168.1.5", "10.0.0.7"}, "10.0.0.7"},
               {{"192.168.1.5", "192.168.2.9"}, "192.168.1.5"},
               {{"127.0.0.1", "localhost", "192.168.2.9"}, "192.168.2.9"},
               {{"127.0.0.1"}, "192.168.0.1"},
               {{}, "192.168.0.1"},
               {{"10.1.1.1", "192.168.3.3", "172.16.0.1"}, "10.1.1.1"}};
  for (auto c : cases) {
    PreferServerAddress(c.found);
    EXPECT_EQ(c.found.front(), c.answer);
  }
}

TEST(ServerAddress, TheConfiguredMacAddressIsReadAsStored) {
  ScratchFolder dir;
  TRegistry settings(dir / "registry");
  EXPECT_EQ(ConfiguredMacAddress(settings), "");
  settings.OpenKey("\\SOFTWARE\\quillomar\\System", true);
  // The spaces at both ends would be lost if the value were trimmed on reading.
  settings.WriteString("MacAddress", " 0A-0B-0C-0D-0E-0F ");
  settings.CloseKey();
  EXPECT_EQ(ConfiguredMacAddress(settings), " 0A-0B-0C-0D-0E-0F ");
}

TEST(ServerLibraries, ListsKuvEntriesInNameOrder) {
  ScratchFolder dir;
  for (const char* name : {"b.kuv", "A.KUV", "c.txt"}) WriteFileAtomic(dir / name, "x");
  // A folder whose name ends in .kuv counts as an entry too, so three rows are expected while
  // c.txt is left out.
  ASSERT_TRUE(ForceDirectories(dir / "d.kuv"));
  TTestRows rows = CallMethod(UtilsGetLibrariesList, dir.Path(), {});
  ASSERT_EQ(rows.rows_.size(), 3u);
  EXPECT_EQ(rows.At(0, "NAME").ToString(), "A.KUV");
  EXPECT_EQ(rows.At(1, "NAME").ToString(), "b.kuv");
  EXPECT_EQ(rows.At(2, "NAME").ToString(), "d.kuv");
}

TEST(ClassIdentifiers, NamesDifferingInCaseShareOneRow) {
  SystemLibStart();
  IntfPtr<TSystemStoreForTests> store(new TSystemStoreForTests);
  store->classes_ = {"CLIENTE"};
  auto classId = [&](const char* name) {
    IntfPtr<TTestInput> in(new TTestInput("", {{"KUVSYS_CLASS", Variant(name)}}));
    IntfPtr<TTestOutput> out(new TTestOutput);
    ClassGetClassID(in.get(), out.get(), store.get());
    return out->At(0, "OID").ToInt();
  };
  const int32_t first = classId("PedidoDeTesteDeClasse");
  EXPECT_EQ(classId("PEDIDODETESTEDECLASSE"), first);
  // Two spellings added a single row, stored in upper case after the existing one.
  EXPECT_EQ(store->classes_, (std::vector<std::string>{"CLIENTE", "PEDIDODETESTEDECLASSE"}));
  EXPECT_EQ(classId("cliente"), 1) << "an existing row is found, not inserted";
  EXPECT_EQ(store->classes_.size(), 2u);
}

// Every name keeps its row, so an ordinary caller adds only so many new
// ones an hour; names already known cost nothing, and an administrator is
// not counted. The cache stays bounded whoever fills it.
TEST(ClassIdentifiers, NewNamesOfAnOrdinaryCallerAreBoundedAndTheCacheToo) {
  SystemLibStart();
  IntfPtr<TSystemStoreForTests> store(new TSystemStoreForTests);
  auto classId = [&](const std::string& name, const char* user, const char* group) {
    IntfPtr<TTestInput> in(new TTestInput("", {{"KUVSYS_CLASS", Variant(name)}}));
    in->user_ = user;
    in->group_ = group;
    IntfPtr<TTestOutput> out(new TTestOutput);
    ClassGetClassID(in.get(), out.get(), store.get());
    return out->At(0, "OID").ToInt();
  };
  for (int i = 0; i < TClassNameQuota::kMaxNewNames; ++i) classId("COTA_ANA_" + std::to_string(i), "ana", "USUARIOS");
  const size_t rows = store->classes_.size();
  try {
    // The capitals show that the quota ignores the case of the user name: ANA draws on the names
    // ana has used up.
    classId("COTA_ANA_DEMAIS", "ANA", "USUARIOS");
    ADD_FAILURE() << "a new name past the quota was added";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Limite de novas classes atingido: no máximo 100 por hora por usuário"_w);
  }
  EXPECT_EQ(store->classes_.size(), rows) << "nothing was added";
  // ana's quota is full here, yet the call succeeds because the name already has a row.
  EXPECT_EQ(classId("cota_ana_7", "ana", "USUARIOS"), classId("COTA_ANA_7", "admin", "ADMIN")) << "a known name";
  classId("COTA_BOB_0", "bob", "USUARIOS");  // another user's own quota
  // The bound is inclusive, so this adds one name more than the cache may hold.
  for (int i = 0; i <= kClassIdCacheLimit; ++i) classId("COTA_ADMIN_" + std::to_string(i), "admin", "ADMIN");
  EXPECT_LE(SystemState().ClassIdCache->Count(), kClassIdCacheLimit);
}

// The quota's window: full for an hour from the first new name, then new.
TEST(ClassIdentifiers, TheQuotaOfNewNamesStartsAgainAfterItsWindow) {
  uint64_t now = 1000;
  // The clock reads now by reference, so changing the variable moves the quota's time.
  TClassNameQuota quota([&] { return now; });
  for (int i = 0; i < TClassNameQuota::kMaxNewNames; ++i) quota.Take("ana");
  EXPECT_THROW(quota.Take("Ana"), Exception);
  // One millisecond before the window ends the name is still refused, and the next millisecond
  // admits it, so refused attempts do not extend the window.
  now += TClassNameQuota::kWindowMs - 1;
  EXPECT_THROW(quota.Take("ana"), Exception);
  now += 1;
  quota.Take("ana");
}

}  // namespace
