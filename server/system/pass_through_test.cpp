/*
 * Tests two pieces of the pass-through gate without running a script: which scripts count as
 * describe or probe, and which group the settings file names.
 */
#include "server/system/pass_through.h"

#include <gtest/gtest.h>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"

namespace kuv {
namespace {

TEST(PassThroughGate, AnyCallerMayDescribeAndProbe) {
  struct Case {
    const char* script;
    bool allowed;
  } cases[] = {
      {"describe objects", true},
      {"  DESCRIBE   Objects ; ", true},
      {"describe table CLIENTE", true},
      {"describe table kuvsys_class;", true},
      {"select min((select dual from dual)) from dual", true},
      {"SELECT MIN((SELECT DUAL FROM DUAL))\nFROM DUAL", true},
      {"describe table CLIENTE; delete from CLIENTE", false},
      {"describe table \"CLIENTE\"", false},
      {"describe table 1X", false},
      {"describe table", false},
      {"describe objects x", false},
      {"select * from CLIENTE", false},
      {"", false},
  };
  // The pattern must match the whole normalized script, so a second statement after ";" fails,
  // while one trailing ";" is dropped first and a line break counts as a blank.
  for (const Case& c : cases) EXPECT_EQ(IsDescribeOrProbe(c.script), c.allowed) << c.script;
}

TEST(PassThroughGate, GroupComesFromTheSettingsFileElseAdmin) {
  ScratchFolder folder;
  std::string programFolder = folder.Path() + "/";
  // Asked before the file exists; the later call on the same folder must see the new file.
  EXPECT_EQ(PassThroughGroupIn(programFolder), "ADMIN");
  WriteFileAtomic(folder / "kuvserver.ini", "[KUVSYSTEM]\r\nPASSTHROUGH_GROUP=RELATORIOS\r\n");
  EXPECT_EQ(PassThroughGroupIn(programFolder), "RELATORIOS");
}

}  // namespace
}  // namespace kuv
