#include "platform/controls/save_dialog.h"

#include <gtest/gtest.h>

#include "platform/controls/open_dialog.h"

namespace kuv {
namespace {

TEST(SaveDialog, TheAnswerChoosesTheFileAndTheDefaultExtensionCompletesABareName) {
  struct TCase {
    std::optional<std::string> Answer;
    bool Chosen;
    std::string FileName;
  } cases[] = {
      {std::nullopt, false, "kept.xml"},
      {"/tmp/vendas", true, "/tmp/vendas.xml"},
      {"/tmp/vendas.txt", true, "/tmp/vendas.txt"},
      {"/tmp/pasta.d/vendas", true, "/tmp/pasta.d/vendas.xml"},
  };
  for (const TCase& c : cases) {
    std::string seenFilter;
    SetSaveDialogAnswer([&](const TSaveDialog& d) {
      seenFilter = d.Filter;
      return c.Answer;
    });
    TSaveDialog dialog;
    dialog.Filter = "Excel (*.xml)|*.xml";
    dialog.DefaultExt = "xml";
    dialog.FileName = "kept.xml";
    EXPECT_EQ(dialog.Execute(), c.Chosen);
    EXPECT_EQ(dialog.FileName, c.FileName);
    EXPECT_EQ(seenFilter, "Excel (*.xml)|*.xml");
  }
  SetSaveDialogAnswer(nullptr);
  TSaveDialog unanswered;
  EXPECT_FALSE(unanswered.Execute());
}

TEST(SaveDialog, SaveAndOpenDialogsHaveAnswersOfTheirOwn) {
  SetSaveDialogAnswer([](const TSaveDialog&) { return std::optional<std::string>("saved"); });
  TOpenDialog open;
  EXPECT_FALSE(open.Execute());
  TSaveDialog save;
  EXPECT_TRUE(save.Execute());
  SetSaveDialogAnswer(nullptr);
}

}  // namespace
}  // namespace kuv
