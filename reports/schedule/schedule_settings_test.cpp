/*
 * Checks the settings reader and the password lookup against real files in a scratch folder. Read
 * writes its text to an ini file and parses that, so defaults and clamping are tested through
 * ReadScheduleSettings itself. The password test fills the struct by hand and changes the file's
 * mode between calls.
 */
#include "reports/schedule/schedule_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/scratch_folder_for_tests.h"

namespace kuv::Reports {
namespace {

class ScheduleSettingsTest : public ::testing::Test {
 protected:
  TScheduleSettings Read(const std::string& text) {
    scratch_.Put("kuvserver.ini", text);
    TMemIniFile ini(scratch_ / "kuvserver.ini");
    return ReadScheduleSettings(ini);
  }
  ScratchFolder scratch_;
};

TEST_F(ScheduleSettingsTest, DefaultsAndSettings) {
  const TScheduleSettings defaults = Read("");
  EXPECT_EQ(defaults.User, "SYSTEM");
  EXPECT_EQ(defaults.PasswordFile, "");
  EXPECT_EQ(SchedulePassword(defaults), "PLOVAR");
  // Stops here on an empty root, since size() - 9 would wrap around and substr would throw.
  ASSERT_FALSE(defaults.DeliveryRoot.empty());
  // The folder in front depends on the program's place, so only the last 9 characters are
  // compared.
  EXPECT_EQ(defaults.DeliveryRoot.substr(defaults.DeliveryRoot.size() - 9), "/EReports");
  EXPECT_EQ(defaults.StaleMinutes, 120);

  const TScheduleSettings set =
      Read("[REPORTS]\r\nSCHEDULE_USER=agenda\r\nSCHEDULE_PASSWORD_FILE=" + (scratch_ / "senha") +
           "\r\nDELIVERY_ROOT=/srv/entregas\r\nSCHEDULE_STALE=30\r\n");
  EXPECT_EQ(set.User, "agenda");
  EXPECT_EQ(set.PasswordFile, scratch_ / "senha");
  EXPECT_EQ(set.DeliveryRoot, "/srv/entregas");
  EXPECT_EQ(set.StaleMinutes, 30);
  // No minutes at all would take back a schedule a live run just started.
  EXPECT_EQ(Read("[REPORTS]\r\nSCHEDULE_STALE=0\r\n").StaleMinutes, 1);
}

TEST_F(ScheduleSettingsTest, PasswordFileMustBeTheOwnersAlone) {
  TScheduleSettings settings;
  settings.PasswordFile = scratch_ / "senha";
  scratch_.Put("senha", "segredo\nresto");
  ASSERT_EQ(chmod(settings.PasswordFile.c_str(), 0600), 0);
  // Only the first line counts; "resto" is dropped.
  EXPECT_EQ(SchedulePassword(settings), "segredo");
  // Read permission for the group is enough to be refused.
  ASSERT_EQ(chmod(settings.PasswordFile.c_str(), 0640), 0);
  EXPECT_THROW(SchedulePassword(settings), Exception);
  // A missing file throws instead of falling back to the built-in password.
  settings.PasswordFile = scratch_ / "nenhum";
  EXPECT_THROW(SchedulePassword(settings), Exception);
}

}  // namespace
}  // namespace kuv::Reports
