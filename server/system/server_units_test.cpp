/*
 * Tests the upper-case table, the write-file cache and the life of the shared units from start to
 * shutdown. The last test goes through the process-wide state, which StartServerUnits fills only
 * once per process, so no other test here may start the units before it.
 */
#include "server/system/server_units.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/entry/lib_entry.h"

namespace kuv {
namespace {

TEST(ServerUnits, UpperCaseTableFollowsWindows1252) {
  std::array<uint8_t, 256> t = MakeUpperCaseTable();
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t['a'], 'A');
  EXPECT_EQ(t['Z'], 'Z');
  EXPECT_EQ(t[0xE7], 0xC7);  // ç
  EXPECT_EQ(t['1'], '1');
}

TEST(ServerUnits, WriteFileItemCreatesItsFileOrRaises) {
  ScratchFolder folder;
  TWriteFileCache cache;
  EXPECT_EQ(cache.IdleTime(), 60000);
  EXPECT_EQ(cache.CheckInterval(), 30000u);
  THandle h = cache.Acquire(folder / "novo.dat");
  EXPECT_NE(h, NoHandle);
  cache.Release(folder / "novo.dat", h);
  EXPECT_TRUE(FileExists(folder / "novo.dat"));
  // The folder "sem" does not exist: the cache answers NoHandle, while the item made directly
  // below raises.
  EXPECT_EQ(cache.Acquire(folder / "sem/pasta.dat"), NoHandle);  // the cache is as it was
  EXPECT_EQ(cache.Count(), 1);
  try {
    TWriteFileItem item(folder / "sem/pasta.dat", false);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Can not create file");
  }
}

TEST(ServerUnits, MadeOnceAtStartAndFreedOnceAtStop) {
  ScratchFolder folder;
  WriteFileAtomic(folder / "kuvserver.ini", "[SERVER]\r\nmax_workers=9\r\n");
  // Set before the start, which computes TimeZoneBias from the zone in force.
  setenv("TZ", "America/Sao_Paulo", 1);
  tzset();
  // Empties the shutdown chain, so that StopServerUnits finds no earlier procedure to call.
  SetLibShutdownProc(nullptr);
  StartServerUnits(folder.Path() + "/");
  StartServerUnits("/nowhere/");  // nothing more
  TServerUnits& u = ServerUnits();
  // Still 9 from the first start; the second one's folder was not read.
  EXPECT_EQ(u.Settings.MaxWorkers, 9);
  ASSERT_TRUE(u.LocalCounters && u.WriteFileCache && u.KeyInfoList && u.Lock && u.TimeZoneBiasLock);
  EXPECT_EQ(u.LocalCounters->Count(), 0u);
  EXPECT_EQ(u.KeyInfoList->Count(), 0u);
  u.LocalCounters->Add(std::make_unique<TLocalCounter>("tarefas")).Value += 2;
  u.KeyInfoList->Add(std::make_unique<TKeyInfo>("chave", "info"));  // freed with its list
  EXPECT_EQ(u.LocalCounters->Find("tarefas")->Value, 2);
  EXPECT_EQ(u.LocalCounters->Find("TAREFAS"), nullptr);
  EXPECT_EQ(u.TimeZoneBias, 180);  // São Paulo keeps no daylight time since 2019
  EXPECT_TRUE(u.NtFamily);
  KuvLibShutdown();
  // u still refers to live storage: the struct is static and only its pointers were reset.
  EXPECT_FALSE(u.LocalCounters || u.WriteFileCache || u.KeyInfoList || u.Lock || u.TimeZoneBiasLock);
  KuvLibShutdown();  // the sanitizers catch a second free
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace kuv
