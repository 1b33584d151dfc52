#include "host/workstation_log.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "platform/config/ini_file.h"
#include "platform/os/files.h"
#include "platform/os/named_mutex.h"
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
  // Two logs of one folder stand for two hosts of one installation.
  TWorkstationLog first(folder_, 1h), second(folder_, 1h);
  for (const char* workstation : {"PC-1", "PC-1", "PC-2"}) first.Count(workstation);
  second.Count("PC-1");
  // Each log's first call is written at once, the others not within the interval.
  EXPECT_EQ(Calls("PC-1"), 42);
  EXPECT_EQ(Calls("PC-2"), 0);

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
    log.Count("PC-1");
    for (int i = 0; i < 200 && Calls("PC-1") < 2; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Calls("PC-1"), 2);
    log.Count("PC-1");
    TWorkstationLog ending(folder_, 1h);
    ending.Count("PC-3");
    ending.Count("PC-3");
  }
  EXPECT_EQ(Calls("PC-1"), 3);
  EXPECT_EQ(Calls("PC-3"), 2);
}

TEST_F(WorkstationLog, CountsThatCannotBeWrittenStayPending) {
  ForceDirectories(File());  // a folder where the file should be
  TWorkstationLog log(folder_, 1h);
  log.Count("PC-1");  // the first write fails, and is logged
  EXPECT_ANY_THROW(log.Save());
  log.Count("PC-1");
  ASSERT_EQ(::rmdir(File().c_str()), 0);
  log.Save();
  EXPECT_EQ(Calls("PC-1"), 2);
}

// Owners of a log that outlive the program's end: a static object, made
// before the statics a write goes through and so torn down after them, and
// a host kept to the end of a program, never torn down.
std::optional<TWorkstationLog> gStaticLog;
TWorkstationLog* gKeptLog = nullptr;

// A program that ends while a count waits for its interval: the count is
// written when the program ends, before the static objects go, not by a
// writer or an owner that runs after them.
TEST_F(WorkstationLog, AProgramThatEndsWithACountPendingWritesIt) {
  const std::vector<std::pair<const char*, std::function<TWorkstationLog&()>>> owners = {
      {"a static object", [this]() -> TWorkstationLog& { return gStaticLog.emplace(folder_, 1h); }},
      {"an owner never torn down", [this]() -> TWorkstationLog& { return *(gKeptLog = new TWorkstationLog(folder_, 1h)); }},
  };
  for (const auto& [owner, make] : owners) {
    WriteFileAtomic(File(), "[accesscount]\r\nPC-1=40\r\n");
    EXPECT_EXIT(
        {
          TMutex another("kuvtest.workstations");  // the named mutexes are in use before the log
          TWorkstationLog& log = make();
          log.Count("PC-1");  // written at once
          log.Count("PC-2");  // pending when the program ends
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << owner;
    EXPECT_EQ(Calls("PC-1"), 41) << owner;
    EXPECT_EQ(Calls("PC-2"), 1) << owner;
  }
}

}  // namespace
}  // namespace kuv
