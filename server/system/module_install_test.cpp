/*
 * Runs real installations inside a scratch folder and checks what they leave on disk. The fixture
 * puts source files under "src" and a server folder under "KUV"; Pack bundles the sources into a
 * pack file, and each test then constructs TModuleInstall on such a pack, as the constructor does
 * all the work.
 */
#include "server/system/module_install.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/system/module_pack.h"
#include "server/system/update_set_maker.h"

namespace kuv {
namespace {

// An installation root with its server folder "KUV" (any case passes).
class ModuleInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.Put("src/lib!mod.kuv", "interfaces");
    root_.Put("src/lib!mod.mproj",
              "<module><properties><version>3.1</version><description>Vendas</description>"
              "<author>Ana</author></properties></module>");
    root_.Put("src/a.lin", "route");
    // Present before the installation, so the first test can show that a file the pack did not
    // bring gets no update file.
    root_.Put("KUV/files/apps/sysmodules.txt", "kernel32.dll\n");
  }
  // Writes a pack of those files at path (below the root).
  void Pack(const std::string& path, bool withProject) {
    // The entries start with lower-case "kuv" and use backslashes, while the folder on disk is
    // "KUV", so extraction has to match the case loosely and convert the separators. One source is
    // packed to two places, of which one is files/apps.
    std::vector<TModulePackEntry> entries = {{"kuv\\files\\apps\\lib!mod.kuv", root_ / "src/lib!mod.kuv"},
                                             {"kuv\\lib!mod.kuv", root_ / "src/lib!mod.kuv"},
                                             {"kuv\\appmap\\a.lin", root_ / "src/a.lin"}};
    if (withProject) entries.push_back({"kuv\\modules\\installed\\lib!mod.mproj", root_ / "src/lib!mod.mproj"});
    // WriteModulePack does not create the folder of the pack, so it has to exist beforehand.
    std::filesystem::create_directories(std::filesystem::path(root_ / path).parent_path());
    WriteModulePack(root_ / path, entries, {});
  }

  ScratchFolder root_;
};

TEST_F(ModuleInstallTest, ExtractsRecordsTheFilesAndRefreshesTheUpdateSet) {
  Pack("KUV/modules/lib!mod.1.minst", true);
  TModuleInstall install(root_ / "KUV/modules/lib!mod.1.minst", root_ / "KUV");
  // The ".1" between name and extension is not part of the module's name.
  EXPECT_EQ(install.Name(), "lib!mod");
  EXPECT_EQ(install.Version, "3.1");
  EXPECT_EQ(install.Description, "Vendas");
  EXPECT_EQ(install.Author, "Ana");
  // The list follows the order of the entries in the pack and holds full paths.
  EXPECT_EQ(install.ExtractedFiles(),
            (std::vector<std::string>{root_ / "KUV/files/apps/lib!mod.kuv", root_ / "KUV/lib!mod.kuv",
                                      root_ / "KUV/appmap/a.lin", root_ / "KUV/modules/installed/lib!mod.mproj"}));
  // The copy directly below KUV has the same name but is not listed, so the name appears once.
  EXPECT_EQ(install.AppFiles(), std::vector<std::string>{"lib!mod.kuv"});
  EXPECT_TRUE(install.DictionaryFiles().empty());
  EXPECT_EQ(root_.Read("KUV/appmap/a.lin"), "route");

  TMemIniFile upd(root_ / "KUV/files/apps/lib!mod.kuv.upd");
  // The checksum is stored as signed decimal text, so a value with the top bit set reads as
  // negative.
  EXPECT_EQ(upd.ReadString("Attributes", "CheckSum", ""),
            std::to_string(static_cast<int32_t>(FileChecksumOrZero(root_ / "KUV/files/apps/lib!mod.kuv"))));
  EXPECT_NE(upd.ReadString("Attributes", "Age", ""), "");
  EXPECT_EQ(upd.ReadString("Attributes", "GlobalVersion", ""), std::to_string(UpdateSetVersion()));
  EXPECT_FALSE(std::filesystem::exists(root_ / "KUV/files/apps/sysmodules.txt.upd")) << "only the module's files";
}

TEST_F(ModuleInstallTest, PackWithoutProjectLeavesThePropertiesEmpty) {
  Pack("KUV/modules/lib!mod.minst", false);
  TModuleInstall install(root_ / "KUV/modules/lib!mod.minst", root_ / "KUV");
  // The joined text is empty just when all three properties are.
  EXPECT_EQ(install.Version + install.Description + install.Author, "");
}

TEST_F(ModuleInstallTest, PackMustExistAndLieTwoLevelsBelowAKuvFolder) {
  const std::string notFound(std::string_view("Arquivo instalação não encontrado"_w));
  const std::string misplaced(std::string_view("A instalação da extenção deve estar abaixo da pasta \\kuv\\."_w));
  Pack("KUV/x.minst", false);
  Pack("other/modules/x.minst", false);
  Pack("mykuv/modules/deeper/x.minst", false);
  // The first pack lies in the right place but does not exist. The others exist: one is a level
  // too high, one is below a folder not named kuv, and one is three levels below a folder whose
  // name merely ends in kuv.
  const std::pair<std::string, std::string> cases[] = {{"KUV/modules/absent.minst", notFound},
                                                       {"KUV/x.minst", misplaced},
                                                       {"other/modules/x.minst", misplaced},
                                                       {"mykuv/modules/deeper/x.minst", misplaced}};
  for (const auto& [pack, message] : cases) {
    SCOPED_TRACE(pack);
    try {
      TModuleInstall(root_ / pack, root_ / "KUV");
      ADD_FAILURE() << "installed";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
  // The misplaced packs carry kuv\lib!mod.kuv, so the file would be here if one had been extracted
  // before the refusal.
  EXPECT_FALSE(std::filesystem::exists(root_ / "KUV/lib!mod.kuv"));
}

}  // namespace
}  // namespace kuv
