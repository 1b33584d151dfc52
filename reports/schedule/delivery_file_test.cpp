/*
 * Pins down where a report delivered as a file lands, by comparing whole paths. The fixture builds
 * a delivery root with one real subfolder, and beside it a folder reached from inside through a
 * symbolic link. Tests pass folder texts as schedules write them and expect either that subfolder
 * or the root itself.
 */
#include "reports/schedule/delivery_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/scratch_folder_for_tests.h"

namespace kuv::Reports {
namespace {

class DeliveryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch_ / "root/Vendas/Sul");
    // Exists outside the root, so "..\fora" and "saida" fall back because they leave the root, not
    // because their target is missing.
    std::filesystem::create_directories(scratch_ / "fora");
    ASSERT_EQ(symlink((scratch_ / "fora").c_str(), (scratch_ / "root/saida").c_str()), 0);
  }
  std::string Root() const { return scratch_ / "root"; }

  ScratchFolder scratch_;
};

TEST_F(DeliveryFileTest, FolderInsideTheRootIsUsedInAnyLetterCase) {
  // The path returned carries the letter case found on disk, and the blanks around the folder text
  // are dropped.
  EXPECT_EQ(DeliveryFilePath(Root(), "  vendas\\SUL\\ ", "Mensal"), Root() + "/Vendas/Sul/Mensal.pdf");
  EXPECT_EQ(DeliveryFilePath(Root(), "", "Mensal"), Root() + "/Mensal.pdf");
  // A leading backslash stands for the root, as the schedules write folders.
  EXPECT_EQ(DeliveryFilePath(Root(), " \\Vendas\\sul", "Mensal"), Root() + "/Vendas/Sul/Mensal.pdf");
  EXPECT_EQ(DeliveryFilePath(Root(), "\\", "Mensal"), Root() + "/Mensal.pdf");
}

TEST_F(DeliveryFileTest, FoldersThatMayNotBeUsedFallBackToTheRoot) {
  for (const char* folder : {"Compras", "..\\fora", "/tmp", "\\\\servidor\\Vendas", "\\..\\fora", "C:\\Relatorios", "saida", "Vendas\\..\\..\\fora"})
    EXPECT_EQ(DeliveryFilePath(Root(), folder, "x"), Root() + "/x.pdf") << folder;
}

TEST_F(DeliveryFileTest, DescriptionIsReducedToABaseName) {
  EXPECT_EQ(DeliveryFilePath(Root(), "", ""), Root() + "/unamed.pdf");
  EXPECT_EQ(DeliveryFilePath(Root(), "", "..\\..\\etc\\passwd"), Root() + "/passwd.pdf");
  // A last element of ".." names no file, so the name counts as empty.
  EXPECT_EQ(DeliveryFilePath(Root(), "", "a/b/.."), Root() + "/unamed.pdf");
}

TEST_F(DeliveryFileTest, MissingRootIsMade) {
  // Neither "novo" nor "EReports" exists yet, so both levels have to be made.
  const std::string root = scratch_ / "novo/EReports";
  EXPECT_EQ(DeliveryFilePath(root, "qualquer", ""), root + "/unamed.pdf");
  EXPECT_TRUE(std::filesystem::is_directory(root));
}

}  // namespace
}  // namespace kuv::Reports
