/*
 * Checks how data source settings come out of an INI file: the entries present with an empty file,
 * those the host's section adds or replaces, and the free-space reserve. Each test writes its text
 * into a scratch folder, parses it and looks entries up by name; no database is opened.
 */
#include "host/datasource/data_source_settings.h"

#include <gtest/gtest.h>

#include "platform/config/ini_file.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

// The folder, with its trailing slash, is the base for relative locations. The returned settings
// outlive the INI reader, which ends with this function.
TDataSourceSettings SettingsOf(const ScratchFolder& folder, const std::string& text) {
  WriteFileAtomic(folder / "kuvserver.ini", text);
  TMemIniFile ini(folder / "kuvserver.ini");
  return TDataSourceSettings(ini, folder.Path() + "/");
}

TEST(DataSourceSettingsTest, DefaultsNameTheBusinessDatabaseAndTheSample) {
  ScratchFolder folder;
  TDataSourceSettings settings = SettingsOf(folder, "");
  const TDataSourceConfig& business = settings.Get("quillomar");
  EXPECT_EQ(business.Address.Location, folder / "data/quillomar.fdb");
  EXPECT_TRUE(business.Address.Embedded);
  EXPECT_EQ(business.SampleSales, 2000);
  // Compares addresses, not contents: the empty name must lead to the very entry that the
  // default's own name finds.
  EXPECT_EQ(&settings.Get(""), &business);
  EXPECT_EQ(settings.Find("VENDAS"), nullptr);
  EXPECT_EQ(business.Address.ReserveBytes, 64 << 20);
}

// The free-space reserve of embedded databases: a database on a server has none.
TEST(DataSourceSettingsTest, EmbeddedDatabasesKeepTheReserveOfMinFree) {
  ScratchFolder folder;
  const struct {
    const char* Value;
    // "8" gives 8 * 1048576 = 8388608 bytes; zero and negative values switch the reserve off,
    // while text that is no number falls back to the default of 64 MB.
    int64_t Bytes;
  } cases[] = {{"8", 8 << 20}, {"0", 0}, {"-5", 0}, {"abc", 64 << 20}};
  for (const auto& c : cases) {
    TDataSourceSettings settings = SettingsOf(folder, std::string("[DATASOURCES]\r\nRemota=dbhost:/srv/r.fdb\r\n"
                                                                  "[DATASOURCE_OPTIONS]\r\nMIN_FREE_MB=") +
                                                          c.Value + "\r\n");
    EXPECT_EQ(settings.Get("").Address.ReserveBytes, c.Bytes) << c.Value;
    EXPECT_EQ(settings.Get("Remota").Address.ReserveBytes, 0) << c.Value;
  }
}

TEST(DataSourceSettingsTest, TheHostSectionAddsOverridesAndRemovesDataSources) {
  ScratchFolder folder;
  TDataSourceSettings settings = SettingsOf(folder,
                                            "[DATASOURCES]\r\n"
                                            "Quillomar=/srv/bases/q.fdb\r\n"
                                            "Remota=dbhost/3050:/srv/firebird/remota.fdb\r\n"
                                            "Local=bases\\local.fdb\r\n"
                                            "Vendas=\r\n"
                                            "[DATASOURCE_OPTIONS]\r\n"
                                            "DEFAULT=local\r\n"
                                            "SERVER_USER=APP\r\nSERVER_PASSWORD=segredo\r\n"
                                            "SAMPLE=Remota\r\nSAMPLE_SALES=50\r\n");
  // Lookups ignore case: the file writes Quillomar and Remota, and DEFAULT=local must find Local.
  EXPECT_EQ(settings.Get("QUILLOMAR").Address.Location, "/srv/bases/q.fdb");
  const TDataSourceConfig& remote = settings.Get("remota");
  EXPECT_FALSE(remote.Address.Embedded);
  EXPECT_EQ(remote.Address.Location, "dbhost/3050:/srv/firebird/remota.fdb");
  EXPECT_EQ(remote.Address.User, "APP");
  EXPECT_EQ(remote.Address.Password, "segredo");
  EXPECT_EQ(remote.SampleSales, 50);
  // The relative location is joined to the folder and its backslash becomes a slash. The
  // SERVER_USER that Remota receives must not reach this entry.
  EXPECT_EQ(settings.Get("").Address.Location, folder / "bases/local.fdb");
  EXPECT_TRUE(settings.Get("").Address.User.empty());
  EXPECT_EQ(settings.Find("VENDAS"), nullptr);
  try {
    settings.Get("Inexistente");
    // Reached only when Get returns instead of raising, which would otherwise let the test pass
    // unnoticed.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string("Fonte de dados não configurada: Inexistente"_w));
  }
}

}  // namespace
}  // namespace kuv
