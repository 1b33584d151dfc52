/*
 * Runs ReadServerSettings against a scratch program folder and a scratch registry file, for three
 * cases: neither source, both, and the registry alone. The fixture points the registry at its own
 * file through KUV_REGISTRY_FILE, so the machine's settings play no part. WriteRegistry has to run
 * before the read in the tests that need the key.
 */
#include "server/system/server_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/config/registry.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"

namespace kuv {
namespace {

// A program folder and a registry file of the test's own.
class ServerSettingsSource : public ::testing::Test {
 protected:
  void SetUp() override { setenv("KUV_REGISTRY_FILE", (folder_ / "registry").c_str(), 1); }
  void TearDown() override { unsetenv("KUV_REGISTRY_FILE"); }
  std::string ProgramFolder() const { return folder_.Path() + "/"; }
  void WriteRegistry() {
    TRegistry reg;
    // A failed assertion leaves only this helper; the calling test would go on.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\HOLTRAN\\PRAN\\SERVER", true));
    reg.WriteInteger("max_workers", 7);
    reg.WriteString("log_level", "3");
    // Values unlike the defaults, so that reading them by mistake would show in the registry test.
    reg.WriteInteger("process_recycle_time_limit", 1);
    reg.WriteInteger("process_recycle_mem_limit", 2);
    reg.WriteInteger("HTTP", 0);
  }
  ScratchFolder folder_;
};

TEST_F(ServerSettingsSource, WithoutFileAndKeyEveryDefaultStays) {
  EXPECT_EQ(ReadServerSettings(ProgramFolder()), TServerSettings{});
}

TEST_F(ServerSettingsSource, IniFileWinsAndNarrowTypesKeepLowBits) {
  WriteRegistry();  // not read while the file exists
  WriteFileAtomic(folder_ / "kuvserver.ini",
                  "[SERVER]\r\nmax_tasks=65636\r\nmulti_process_mode=258\r\ndebug_mem=5\r\nHTTP=0\r\n"
                  "process_recycle_time_limit=1000\r\nForceCounterAddress=10.0.0.1\r\nPort=211\r\n");
  TServerSettings s = ReadServerSettings(ProgramFolder());
  EXPECT_EQ(s.MaxTasks, 100);  // 65636 keeps its low 16 bits
  // 258 is 256 + 2, so the low 8 bits leave 2.
  EXPECT_EQ(s.MultiProcessMode, 2);
  EXPECT_TRUE(s.DebugMem);
  EXPECT_FALSE(s.Http);
  EXPECT_EQ(s.ProcessRecycleTimeLimit, 1000);
  EXPECT_EQ(s.ForceCounterAddress, "10.0.0.1");
  EXPECT_EQ(s.Port, 211);
  EXPECT_EQ(s.MaxWorkers, 20);  // the registry's 7 is not read
  EXPECT_TRUE(s.UseBufferManager);
}

TEST_F(ServerSettingsSource, RegistryServesWithoutTheFileButNotTheRecycleLimits) {
  WriteRegistry();
  TServerSettings s = ReadServerSettings(ProgramFolder());
  EXPECT_EQ(s.MaxWorkers, 7);
  // Stored as the text "3", yet read as an integer.
  EXPECT_EQ(s.LogLevel, 3);
  EXPECT_FALSE(s.Http);
  EXPECT_EQ(s.ProcessRecycleTimeLimit, 10800000);
  EXPECT_EQ(s.ProcessRecycleMemLimit, 314572800);
  EXPECT_EQ(s.MaxTasks, 100);
}

}  // namespace
}  // namespace kuv
