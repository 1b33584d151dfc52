// The legacy report list and its help file, from texts written as the
// server's files are.
#include "reports/methods/legacy_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/os/files.h"

namespace kuv {
namespace {

// Mixes what the reader must cope with: padded and differently cased names, both line endings, a
// blank line between categories, quoted and bare values, and a repeated Name. Of the five
// bracketed values after the categories, only 10, 7 and 8 are report numbers.
const std::string kReports =
    "  [Categories]  \r\n"
    "z=Vendas\r\n"
    "\r\n"
    "a='Compras'\r\n"
    "Estoque\r\n"
    "[10]\r\n"
    "Name='Vendas por cliente'\r\n"
    "description = Total vendido\r\n"
    "CATEGORY=0\r\n"
    "Module='vendas.dll'\r\n"
    "Library=rel\r\n"
    "Name=Vendas por cliente (novo)\r\n"
    "[-3]\r\n"
    "Name=negativo\r\n"
    "[abc]\r\n"
    "Name=texto\r\n"
    "[7]\n"
    "Name=Sem categoria\n"
    "Category=9\n"
    "Other=ignored\n"
    "[8]\n"
    "Category=x\n";

// Holds text before the first bracket, a bracket that is no number, and two sections for report
// 10, so that the second must replace the first.
const std::string kHelp = "ignored before any bracket[10]Linha 1\r\nLinha 2\r\n[abc]lost[7] sete [10]second ten";

TEST(LegacyCatalog, ReadsCategoriesReportsAndHelp) {
  TRInfo info;
  ParseLegacyReports(kReports, info);
  ParseLegacyHelp(kHelp, info);
  EXPECT_EQ(info.Categories, (std::vector<std::string>{"Vendas", "Compras", "Estoque"}));
  ASSERT_EQ(info.Items.size(), 3u) << "negative and non-numeric sections are skipped with their lines";
  const ItemDef& ten = info.Items[0];
  EXPECT_EQ(ten.Number, 10);
  EXPECT_EQ(ten.Name, "Vendas por cliente (novo)") << "the last line of a key wins";
  EXPECT_EQ(ten.Description, "Total vendido");
  EXPECT_EQ(ten.Category, 0);
  EXPECT_EQ(ten.Module, "vendas.dll");
  EXPECT_EQ(ten.Library, "rel");
  EXPECT_EQ(ten.Help, "second ten") << "each bracket gives its text again";
  EXPECT_EQ(info.CategoryText(ten.Category), "Vendas");
  const ItemDef& seven = info.Items[1];
  // The blanks around the word show that help text is kept byte for byte, unlike the trimmed lines
  // of the list.
  EXPECT_EQ(seven.Help, " sete ");
  EXPECT_EQ(info.CategoryText(seven.Category), "") << "category 9 has no line";
  EXPECT_EQ(info.Items[2].Category, -1) << "not a number";
  // Comparing addresses shows that FindItem returns the element in Items itself and not a copy.
  EXPECT_EQ(info.FindItem(7), &seven);
  EXPECT_EQ(info.FindItem(99), nullptr);

  // Checks line breaks separately, because in kHelp the multi-line text of report 10 is
  // overwritten by the later section.
  TRInfo multiLine;
  ParseLegacyReports("[10]\nName=x\n", multiLine);
  ParseLegacyHelp("[10]Linha 1\r\nLinha 2\r\n", multiLine);
  EXPECT_EQ(multiLine.Items[0].Help, "Linha 1\r\nLinha 2\r\n");
}

TEST(LegacyCatalog, AMissingHelpFileFailsAndAMissingListGivesNone) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::string folder = std::filesystem::temp_directory_path().string() + "/legacy-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  // Neither file exists yet. The failure to read the list is swallowed, so the exception comes
  // from the help file check.
  EXPECT_THROW(LoadLegacyCatalog(folder), std::exception);
  WriteFileAtomic(folder + "reports_help.inf", kHelp);
  // Help for reports 10 and 7 is present here but has no item to go to, and must not create one.
  EXPECT_TRUE(LoadLegacyCatalog(folder).Items.empty());
  WriteFileAtomic(folder + "reports.inf", kReports);
  EXPECT_EQ(LoadLegacyCatalog(folder).Items.size(), 3u);
  std::filesystem::remove_all(folder);
}

// Damaged files never crash the readers.
TEST(LegacyCatalog, DamagedTextsAreReadSafely) {
  // The fixed seed makes each run use the same damaged texts, so a failure can be repeated.
  std::mt19937 random(68);
  const std::string alphabet = "[]=' \r\n0123-ab";
  for (int round = 0; round < 2000; ++round) {
    std::string reports = kReports, help = kHelp;
    for (std::string* text : {&reports, &help}) {
      // The alphabet is made of characters the parsers treat specially, so that most changes hit
      // brackets, separators or numbers. The modulo needs a non-empty text, which holds because
      // the cut comes after this loop.
      for (int n = 0; n < 6; ++n) (*text)[random() % text->size()] = alphabet[random() % alphabet.size()];
      // The new length runs from 0 to the full size, so a text may end inside a bracket or be
      // empty.
      text->resize(random() % (text->size() + 1));
    }
    TRInfo info;
    ParseLegacyReports(reports, info);
    ParseLegacyHelp(help, info);
    for (const ItemDef& item : info.Items) {
      EXPECT_GE(item.Number, 0);
      (void)info.CategoryText(item.Category);
    }
  }
}

}  // namespace
}  // namespace kuv
