#include "server/common/remote/client_settings.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/config/registry.h"
#include "platform/core/exception.h"
#include "platform/values/display_locale.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

// The registry file and the program folder of the settings, inside a scratch folder.
class ClientSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"KUV_REGISTRY_FILE", "KUV_PROGRAM_PATH"}) {
      const char* value = getenv(name);
      saved_.emplace_back(name, value != nullptr ? value : "");
    }
    setenv("KUV_REGISTRY_FILE", (folder_ / "registry").c_str(), 1);
    setenv("KUV_PROGRAM_PATH", (folder_ / "program").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  void WriteIni(const std::string& text) { std::ofstream(folder_ / "kuvclient.ini") << text; }
  void WriteRegistry(const std::string& name, int32_t value) {
    TRegistry registry(folder_ / "registry");
    ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\HOLTRAN\\PRAN\\CLIENT", true));
    registry.WriteInteger(name, value);
  }

  ScratchFolder folder_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(ClientSettingsTest, DefaultsWithoutRegistryOrIni) {
  TkuvClientSettings settings = LoadClientSettings();
  EXPECT_FALSE(settings.Debug);
  EXPECT_EQ(settings.ForceAddress, "");
  EXPECT_FALSE(settings.RequestCompression);
  EXPECT_EQ(settings.Timeout, 600000);
  EXPECT_EQ(settings.UserTimeout, 1800000);
  EXPECT_EQ(settings.LoaderTimeout, 60000);
}

TEST_F(ClientSettingsTest, IniWinsWhereItHasAValue) {
  WriteRegistry("REQUESTCOMPRESSION", 1);
  WriteRegistry("TIMEOUT", 1000);
  WriteRegistry("DEBUG", 1);
  WriteRegistry("LOADER_TIMEOUT", 2500);
  WriteIni("[CLIENT]\r\nTIMEOUT=0\r\nUSERTIMEOUT=0\r\nDEBUG=0\r\nFORCEADDRESS=srv1; srv2\r\n");
  TkuvClientSettings settings = LoadClientSettings();
  EXPECT_TRUE(settings.RequestCompression);  // the ini file lacks the key
  EXPECT_EQ(settings.Timeout, 0);            // only USERTIMEOUT is corrected from 0
  EXPECT_EQ(settings.UserTimeout, 1800000);
  EXPECT_FALSE(settings.Debug);
  EXPECT_EQ(settings.ForceAddress, "srv1; srv2");
  EXPECT_EQ(settings.LoaderTimeout, 2500);
  WriteIni("[CLIENT]\r\nLOADER_TIMEOUT=-1\r\n");
  EXPECT_EQ(LoadClientSettings().LoaderTimeout, 60000);  // no limit is not on offer
}

TEST_F(ClientSettingsTest, LocaleIsBrazilianByDefaultAndMustBeKnown) {
  EXPECT_EQ(LoadClientSettings().Locale, "pt_BR");
  WriteIni("[CLIENT]\r\nLOCALE=C\r\n");
  EXPECT_EQ(LoadClientSettings().Locale, "C");
  WriteIni("[CLIENT]\r\nLOCALE=pt_BRR\r\n");
  try {
    LoadClientSettings();
    ADD_FAILURE() << "an unknown locale was taken";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string("Valor inválido em [CLIENT] LOCALE: pt_BRR"_w));
  }
}

// The settings in force set how the client program shows numbers, unless a
// host in the same process set them from its own settings first.
TEST_F(ClientSettingsTest, SettingsInForceSetTheDisplayLocale) {
  const TkuvClientSettings saved = TkuvClientCfg::Settings();
  const TNumberSeparators shown = DisplaySeparators();
  TkuvClientSettings settings = saved;
  settings.Locale = "pt_BR";
  TkuvClientCfg::SetSettings(settings);
  EXPECT_EQ(DisplaySeparators(), (TNumberSeparators{',', '.'}));
  settings.Locale = "C";
  TkuvClientCfg::SetSettings(settings);
  EXPECT_EQ(DisplaySeparators(), (TNumberSeparators{'.', ','}));
  settings.Locale = "xx";
  EXPECT_THROW(TkuvClientCfg::SetSettings(settings), Exception);
  EXPECT_EQ(TkuvClientCfg::Settings().Locale, "C") << "a bad locale leaves the settings in force";
  TkuvClientCfg::SetSettings(saved);
  SetDisplaySeparators(shown);
}

TEST_F(ClientSettingsTest, RegistryAloneAndIniBooleans) {
  WriteRegistry("USERTIMEOUT", 5);
  EXPECT_EQ(LoadClientSettings().UserTimeout, 5);
  WriteIni("[client]\r\nREQUESTCOMPRESSION=7\r\n");  // any value but 0 is true
  EXPECT_TRUE(LoadClientSettings().RequestCompression);
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

// The settings in force name the password file for a scope.
class ClientPassword : public ClientSettingsTest {
 protected:
  void SetUp() override {
    ClientSettingsTest::SetUp();
    saved_settings_ = TkuvClientCfg::Settings();
    TkuvClientSettings settings = saved_settings_;
    settings.User = "ana";
    settings.PasswordFile = folder_ / "senha";
    TkuvClientCfg::SetSettings(settings);
  }
  void TearDown() override {
    TkuvClientCfg::SetPasswordSource(nullptr);
    TkuvClientCfg::SetSettings(saved_settings_);
    ClientSettingsTest::TearDown();
  }
  void WritePasswordFile(const std::string& text, mode_t mode) {
    std::ofstream(folder_ / "senha") << text;
    ASSERT_EQ(chmod((folder_ / "senha").c_str(), mode), 0);
  }
  std::string Refusal() {
    try {
      TkuvClientCfg::Password();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  TkuvClientSettings saved_settings_;
};

TEST_F(ClientPassword, TheFileIsReadOnlyWhenItIsTheUsersAlone) {
  WritePasswordFile("segredo\r\nresto", 0600);
  EXPECT_EQ(TkuvClientCfg::Password(), "segredo");
  WritePasswordFile("segredo\n", 0400);
  EXPECT_EQ(TkuvClientCfg::Password(), "segredo");
  for (mode_t open : {0640, 0604, 0660, 0606}) {
    WritePasswordFile("segredo", open);
    EXPECT_NE(Refusal().find("use o modo 0600"), std::string::npos) << std::oct << open;
  }
  ASSERT_EQ(unlink((folder_ / "senha").c_str()), 0);
  EXPECT_NE(Refusal().find("não encontrado"_w), std::string::npos);
}

// A link to a private file is not the user's own file: whoever may change
// the link chooses the password.
TEST_F(ClientPassword, ALinkToAPrivateFileIsRefused) {
  std::ofstream(folder_ / "alvo") << "segredo";
  ASSERT_EQ(chmod((folder_ / "alvo").c_str(), 0600), 0);
  ASSERT_EQ(symlink((folder_ / "alvo").c_str(), (folder_ / "senha").c_str()), 0);
  EXPECT_NE(Refusal().find("use o modo 0600"), std::string::npos) << Refusal();
}

TEST_F(ClientPassword, TheProgramsRoutineWinsOverTheFile) {
  WritePasswordFile("do arquivo", 0644);
  TkuvClientCfg::SetPasswordSource([] { return std::string("da rotina"); });
  EXPECT_EQ(TkuvClientCfg::Password(), "da rotina");
  TkuvClientCfg::SetPasswordSource(nullptr);
  EXPECT_NE(Refusal(), "");
}

TEST_F(ClientSettingsTest, UserAndPasswordFileComeFromTheClientSection) {
  WriteIni("[CLIENT]\r\nUSER=ana\r\nPASSWORD_FILE=/etc/kuv/senha\r\n");
  TkuvClientSettings settings = LoadClientSettings();
  EXPECT_EQ(settings.User, "ana");
  EXPECT_EQ(settings.PasswordFile, "/etc/kuv/senha");
}

}  // namespace
}  // namespace kuv
