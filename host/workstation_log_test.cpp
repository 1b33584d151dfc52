#include "host/workstation_log.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/config/ini_file.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"

namespace kuv {
namespace {

using namespace std::chrono_literals;

class WorkstationLog : public ::testing::Test {
 protected:
  std::string File() const { return dir_ / "workstations.inf"; }
  int32_t Calls(const std::string& workstation) const {
    return TIniFile(File()).ReadInteger("accesscount", workstation, 0);
  }
  std::string LastAccess(const std::string& workstation) const {
    return TIniFile(File()).ReadString("lastaccess", workstation, "");
  }

  ScratchFolder dir_;
  const std::string folder_ = dir_.Path() + "/";
};

TEST_F(WorkstationLog, CountsStayInMemoryUntilSavedAndTwoProcessesAddUp) {
  WriteFileAtomic(File(), "[lastaccess]\r\nPC-1=01/01/2099 08:00:00\r\nPC-9=01/01/2001 08:00:00\r\n"
                          "[accesscount]\r\nPC-1=40\r\nPC-9=3\r\n");
  const std::string before = ReadFileBytes(File());
  // Two logs of one folder stand for two hosts of one installation.
  TWorkstationLog first(folder_, 1h), second(folder_, 1h);
  for (const char* workstation : {"PC-1", "PC-1", "PC-2"}) first.Count(workstation);
  second.Count("PC-1");
  EXPECT_EQ(ReadFileBytes(File()), before);  // nothing written within the interval

  first.Save();
  second.Save();
  second.Save();  // nothing pending: nothing added twice
  EXPECT_EQ(Calls("PC-1"), 43);
  EXPECT_EQ(Calls("PC-2"), 1);
  EXPECT_EQ(Calls("PC-9"), 3);  // other workstations' lines stay
  // The later access wins: the file's future one over ours, ours over an old one.
  EXPECT_EQ(LastAccess("PC-1"), "01/01/2099 08:00:00");
  EXPECT_EQ(LastAccess("PC-9"), "01/01/2001 08:00:00");
  EXPECT_EQ(LastAccess("PC-2").substr(6, 4), DateTimeToStr(Now()).substr(6, 4));
}

TEST_F(WorkstationLog, WritesWithinAnIntervalOfACallAndAtTheEnd) {
  {
    TWorkstationLog log(folder_, 50ms);
    log.Count("PC-1");
    for (int i = 0; i < 200 && Calls("PC-1") == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Calls("PC-1"), 1);
    log.Count("PC-1");
    TWorkstationLog ending(folder_, 1h);
    ending.Count("PC-3");
  }
  EXPECT_EQ(Calls("PC-1"), 2);
  EXPECT_EQ(Calls("PC-3"), 1);
}

TEST_F(WorkstationLog, CountsThatCannotBeWrittenStayPending) {
  TWorkstationLog log(folder_, 1h);
  log.Count("PC-1");
  ForceDirectories(File());  // a folder where the file should be
  EXPECT_ANY_THROW(log.Save());
  log.Count("PC-1");
  ASSERT_EQ(::rmdir(File().c_str()), 0);
  log.Save();
  EXPECT_EQ(Calls("PC-1"), 2);
}

}  // namespace
}  // namespace kuv
