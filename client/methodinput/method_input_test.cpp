/*
 * Checks how the parameter dialog sizes itself against the screen and what its controls hold right
 * after construction.
 */
#include "client/methodinput/method_input.h"

#include <gtest/gtest.h>

#include "platform/controls/task_bar.h"
#include "platform/graphics/screen.h"

namespace kuv {
namespace {

TEST(MethodInputTest, FitsAboveTheTaskBarOnlyWhenTheShellAnswers) {
  TfrmMethodInput dialog;
  dialog.SetBounds(0, 0, 490, 260);
  dialog.FitAboveTaskbar();  // nobody answers by default
  EXPECT_EQ(dialog.Height(), 260);
  // The setter hands back the query it replaces, kept here so the stub can be taken out again and
  // later tests see the default.
  TTaskBarQuery saved = SetTaskBarQuery([](TRect& rect) {
    rect = {0, Screen().Height - 40, Screen().Width, Screen().Height};
    return true;
  });
  dialog.FitAboveTaskbar();
  SetTaskBarQuery(saved);
  // The stub reports a bar 40 high, so a screen of 768 gives 768 - 240 = 528.
  EXPECT_EQ(dialog.Height(), Screen().Height - 6 * 40);
}

TEST(MethodInputTest, TheDefaultEntryAndTheNamedSetControlsStandOnTheLinkBar) {
  TfrmMethodInput dialog;
  ASSERT_EQ(dialog.ComboBox1.Count(), 1);
  EXPECT_EQ(dialog.ComboBox1.Items(0), "< Padr\xE3o >");
  dialog.SetBounds(0, 0, 700, 400);
  EXPECT_EQ(dialog.Panel1.Left() + dialog.Panel1.Width(), 700);
  EXPECT_GE(dialog.Panel1.Top(), 400 - 31);
  const char* captions[] = {"Anterior", "Pr\xF3ximo", "", "(F12) OK", "Cancelar"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog.LinkList1.Links().GetLink(i)->Caption(), captions[i]);
}

}  // namespace
}  // namespace kuv
