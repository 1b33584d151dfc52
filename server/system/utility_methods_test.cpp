#include "server/system/utility_methods.h"

#include <gtest/gtest.h>

#include "platform/config/registry.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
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
  settings.WriteString("MacAddress", " 0A-0B-0C-0D-0E-0F ");
  settings.CloseKey();
  EXPECT_EQ(ConfiguredMacAddress(settings), " 0A-0B-0C-0D-0E-0F ");
}

TEST(ServerLibraries, ListsKuvEntriesInNameOrder) {
  ScratchFolder dir;
  for (const char* name : {"b.kuv", "A.KUV", "c.txt"}) WriteFileAtomic(dir / name, "x");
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
  EXPECT_EQ(store->classes_, (std::vector<std::string>{"CLIENTE", "PEDIDODETESTEDECLASSE"}));
  EXPECT_EQ(classId("cliente"), 1) << "an existing row is found, not inserted";
  EXPECT_EQ(store->classes_.size(), 2u);
}

}  // namespace
