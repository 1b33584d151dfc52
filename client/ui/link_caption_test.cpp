/*
 * Checks the caption functions with tables of captions and expected results, then with random
 * short captions whose results must stay within the input. No bar or form is needed, since the
 * functions work on text alone.
 */
#include "client/ui/link_caption.h"

#include <gtest/gtest.h>

#include <random>

namespace kuv {
namespace {

TEST(LinkCaption, ShortcutTextInParenthesesIsSplitOff) {
  struct {
    const char* caption;
    const char* text;
    const char* shortCut;
  } cases[] = {
      {"(Ctrl+N) Novo", "Novo", "Ctrl+N"},
      {"(F5)Atualizar", "Atualizar", "F5"},
      {"(F5)   ", "", "F5"},
      {"(sem fim", "(sem fim", ""},  // "(" without ")" stays whole
      {"Abrir (F3)", "Abrir (F3)", ""},
      {"", "", ""},
      {"()", "", ""},
  };
  for (const auto& c : cases) {
    TLinkCaption split = SplitLinkCaption(c.caption);
    EXPECT_EQ(split.Text, c.text) << c.caption;
    EXPECT_EQ(split.ShortCutText, c.shortCut) << c.caption;
  }
}

// The context is added only when it is asked for and not empty, and it stands before the text that
// remains once "(F2) " is gone.
TEST(LinkCaption, SecurityContextGoesFirstOnlyWhenAsked) {
  EXPECT_EQ(LinkDisplayCaption("(F2) Editar", "VENDAS", true).Text, "[VENDAS] Editar");
  EXPECT_EQ(LinkDisplayCaption("(F2) Editar", "VENDAS", false).Text, "Editar");
  EXPECT_EQ(LinkDisplayCaption("Editar", "", true).Text, "Editar");
}

TEST(LinkCaption, AcceleratorIsTheCharacterAfterASingleAmpersand) {
  // Pairs of "&" are used up from the left: in "&&&x" the first two make a plain "&" and the third
  // marks 'x'.
  struct {
    const char* caption;
    char accelerator;
  } cases[] = {
      {"&Novo", 'N'}, {"Sa&ir", 'i'}, {"A && B", 0}, {"A && &B", 'B'}, {"Fim&", 0}, {"&", 0}, {"", 0}, {"&&&x", 'x'},
  };
  for (const auto& c : cases) EXPECT_EQ(AcceleratorChar(c.caption), c.accelerator) << c.caption;
  EXPECT_TRUE(IsAccelerator('n', "&Novo"));
  EXPECT_TRUE(IsAccelerator('I', "Sa&ir"));
  EXPECT_FALSE(IsAccelerator('x', "&Novo"));
  // A caption without an accelerator must not match the character 0.
  EXPECT_FALSE(IsAccelerator('\0', "Fim&"));
}

TEST(LinkCaption, ShortCutTexts) {
  EXPECT_EQ(ShortCutToText(ShortCut('N', ssCtrl)), "Ctrl+N");
  EXPECT_EQ(ShortCutToText(ShortCut(0x74, 0)), "F5");
  // Modifiers come out in a fixed order, Shift before Alt, however the flags are combined.
  EXPECT_EQ(ShortCutToText(ShortCut(VK_DELETE, ssShift | ssAlt)), "Shift+Alt+Del");
  EXPECT_EQ(ShortCutToText(0), "");
}

// Short captions of the characters that mean something ("&", "(", ")", " ")
// and others: every split and accelerator stays inside the text (the
// sanitizers watch) and the split never grows the text.
TEST(LinkCaption, ArbitraryCaptionsStayInsideTheirText) {
  // The fixed seed gives the same captions on each run, so a failure can be repeated.
  std::mt19937 random(1579);
  const char alphabet[] = {'&', '(', ')', ' ', 'a', 'Z', '\xE7', '\0'};
  for (int round = 0; round < 5000; ++round) {
    // Lengths run from 0 to 6, which includes the empty caption and a lone "&" or "(".
    std::string caption(size_t(random() % 7), ' ');
    for (char& c : caption) c = alphabet[random() % sizeof(alphabet)];
    TLinkCaption split = SplitLinkCaption(caption);
    // Splitting only drops characters, namely the parentheses and the blanks after them, so both
    // parts together cannot exceed the caption.
    EXPECT_LE(split.Text.size() + split.ShortCutText.size(), caption.size());
    char accelerator = AcceleratorChar(caption);
    if (accelerator) {
      EXPECT_NE(caption.find(std::string("&") + accelerator), std::string::npos) << caption;
    }
    (void)IsAccelerator('a', caption);
  }
}

}  // namespace
}  // namespace kuv
