/*
 * Runs ReadLogSettings over in-memory settings text, one case per form of MAX_SIZE: absent,
 * positive, zero, negative and with a unit suffix. Accepted cases also check that the other log
 * settings pass through unchanged.
 */
#include "host/log_settings.h"

#include <gtest/gtest.h>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

TEST(LogSettings, MaxSizeTurnsOnTheLogsLimitBySixtyFourMegabytesUnlessSet) {
  struct TCase {
    const char* text;
    int64_t size;  // -1: refused
  } cases[] = {
      {"", kDefaultLogMaxSize}, {"MAX_SIZE=4096\r\n", 4096}, {"MAX_SIZE=0\r\n", 0},
      {"MAX_SIZE=-1\r\n", -1},  {"MAX_SIZE=64MB\r\n", -1},
  };
  // A level set by hand shows that the caller's settings are carried over.
  TLogSettings before;
  before.LogLevel = 3;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TMemIniFile ini("");
    ini.SetText(std::string("[LOG]\r\n") + c.text);
    if (c.size < 0) {
      // Cuts the 9 characters of "MAX_SIZE=" and the final line break: "MAX_SIZE=64MB" with its
      // break has 15, leaving 4, "64MB".
      std::string value = std::string(c.text).substr(9, std::string(c.text).size() - 11);
      try {
        ReadLogSettings(ini, before);
        ADD_FAILURE() << "accepted";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), std::string("Valor inválido em [LOG] MAX_SIZE: "_w) + value);
      }
      continue;
    }
    TLogSettings read = ReadLogSettings(ini, before);
    EXPECT_EQ(read.MaxFileSize, c.size);
    EXPECT_EQ(read.LogLevel, 3);
    EXPECT_EQ(read.TotalSizePerLog, before.TotalSizePerLog);
  }
}

}  // namespace
}  // namespace kuv
