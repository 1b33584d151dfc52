// The flat combo box of fixed lists: its list drops below it, keys move
// and accept the choice, Tab closes the list without one.
#include "client/lookups/flat_combo_box.h"

#include <gtest/gtest.h>

#include "client/ui/popup_listbox.h"
#include "platform/controls/form.h"
#include "platform/controls/input_events.h"

namespace kuv {
namespace {

// Puts a box of three items, Alfa selected, on a shown form and gives it the focus, so that keys
// sent to the form reach it; clicks counts the accepted choices.
struct TComboOnForm {
  TForm form;
  TFlatComboBox combo;
  int clicks = 0;

  TComboOnForm() {
    form.SetBounds(100, 100, 300, 200);
    combo.SetParent(&form);
    combo.SetBounds(10, 10, 150, 21);
    for (const char* item : {"Alfa", "Beta", "Gama"}) combo.AddItem(item);
    combo.SetItemIndex(0);
    combo.OnClick = [this](TControl*) { ++clicks; };
    form.Show();
    combo.SetFocus();
  }
};

TEST(FlatComboBoxTest, TheListDropsBelowAndKeysChoose) {
  TComboOnForm t;
  // The point lies inside the box, which spans 10 to 160 across and 10 to 31 down.
  MouseClick(t.form, {20, 20});
  ASSERT_TRUE(t.combo.DroppedDown());
  TPopupListbox& list = *t.combo.List();
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.BoundsRect().Top, t.combo.ClientToScreen({0, 21}).Y);
  EXPECT_EQ(list.Width(), 150);
  // From Alfa at index 0, two steps down reach Gama at index 2, and Return accepts it.
  KeyDown(t.form, VK_DOWN);
  KeyDown(t.form, VK_DOWN);
  KeyDown(t.form, VK_RETURN);
  EXPECT_FALSE(t.combo.DroppedDown());
  EXPECT_EQ(t.combo.Text(), "Gama");
  EXPECT_EQ(t.clicks, 1);
}

TEST(FlatComboBoxTest, TabAndEscapeCloseTheListWithoutAChoice) {
  for (uint16_t key : {VK_TAB, VK_ESCAPE}) {
    TComboOnForm t;
    t.combo.DropDown();
    // Moves the list to Beta, so that Alfa afterwards shows the move was dropped.
    KeyDown(t.form, VK_DOWN);
    KeyDown(t.form, key);
    EXPECT_FALSE(t.combo.DroppedDown());
    EXPECT_EQ(t.combo.Text(), "Alfa");
    EXPECT_EQ(t.clicks, 0);
    EXPECT_TRUE(t.combo.Focused()) << "the Tab went no further";
  }
}

}  // namespace
}  // namespace kuv
