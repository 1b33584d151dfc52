/*
 * Checks the folding of mail subjects to plain letters byte by byte, in two halves: texts whose
 * letters have a plain form, and single codes that must vanish. The second half puts each code
 * between "a" and "b", so a dropped code shows as "ab".
 */
#include "reports/schedule/fold_subject.h"

#include <gtest/gtest.h>

#include "platform/text/cp1252.h"

namespace kuv::Reports {
namespace {

TEST(FoldSubject, KeepsPlainTextAndFoldsAccentedLetters) {
  const struct {
    std::string Given, Folded;
  } kCases[] = {
      {std::string("Relatório Ação"_w), "Relatorio Aao"},  // the cedilla goes, the tilde's vowel stays
      {std::string("Côte ÇA"_w), "Cote A"},
      {std::string("ÀÁÂÃÄ ÈÉÊË ÌÍÎÏ Ñ ÒÓÔÕÖ ÙÚÛÜ"_w), "AAAAA EEEE IIII N OOOOO UUUU"},
      {std::string("àáâãä èéêë ìíîï ñ òóôõö ùúûü"_w), "aaaaa eeee iiii n ooooo uuuu"},
      {"plain ~!@#$%^&*()_+{}|:<>?", "plain ~!@#$%^&*()_+{}|:<>?"},
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(FoldSubject(c.Given), c.Folded) << c.Given;
}

// Neighbours of the folding ranges matter most here: 197 follows 192-196 (A) and must not fold
// with them.
TEST(FoldSubject, DropsControlCharactersAndUnfoldableCodes) {
  // Each dropped range by its edges: controls, 129-191, 197-199, 208, 215-216,
  // 221-223, 229-231, 240, 247-248, 253-255.
  for (int code : {0, 9, 10, 13, 31, 129, 191, 197, 198, 199, 208, 215, 216, 221, 223, 229, 231, 240, 247, 248, 253,
                   255})
    EXPECT_EQ(FoldSubject(std::string("a") + static_cast<char>(code) + "b"), "ab") << code;
  // 128 is the upper end of the range copied unchanged, so it stays while 129 is dropped.
  EXPECT_EQ(FoldSubject(std::string(1, static_cast<char>(128))), std::string(1, static_cast<char>(128)));
}

}  // namespace
}  // namespace kuv::Reports
