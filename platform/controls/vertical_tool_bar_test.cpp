/*
 * Checks the positions, column count and width the bar computes, first at a height that holds
 * everything in one column, then at 70, where items wrap, before and after two buttons are hidden.
 */
#include "platform/controls/vertical_tool_bar.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kuv {
namespace {

// Four buttons, a separator, two more: 22 each, the separator 6.
struct TBarBench {
  TWinControl form;
  TVerticalToolBar bar;
  std::vector<TSpeedButton*> buttons;
  explicit TBarBench(int height) {
    form.SetBounds(0, 0, 200, 300);
    bar.SetParent(&form);
    bar.SetBounds(0, 0, 22, height);
    for (int i = 0; i < 6; ++i) {
      if (i == 4) bar.AddSeparator();
      buttons.push_back(&bar.AddButton("b" + std::to_string(i)));
    }
  }
  // The index counts buttons only, so 4 is the one right after the separator.
  std::pair<int, int> At(int button) const { return {buttons[button]->Left(), buttons[button]->Top()}; }
};

TEST(VerticalToolBar, ButtonsRunDownAndWrapIntoAFurtherColumn) {
  using P = std::pair<int, int>;
  TBarBench tall(200);
  EXPECT_EQ(tall.bar.Columns(), 1);
  EXPECT_EQ(tall.bar.Width(), 22);
  EXPECT_EQ(tall.At(3), (P{0, 66}));
  // Four buttons end at 88 and the separator at 94.
  EXPECT_EQ(tall.At(4), (P{0, 94})) << "below the separator";
  EXPECT_EQ(tall.buttons[0]->Hint(), "b0");

  TBarBench shortBar(70);  // three buttons a column
  EXPECT_EQ(shortBar.bar.Columns(), 3);
  EXPECT_EQ(shortBar.bar.Width(), 66) << "the bar keeps its width to its columns";
  EXPECT_EQ(shortBar.At(2), (P{0, 44}));
  EXPECT_EQ(shortBar.At(3), (P{22, 0}));
  EXPECT_EQ(shortBar.At(4), (P{22, 28})) << "below the separator";
  // Button 4 ends at 50, and 50 + 22 exceeds 70.
  EXPECT_EQ(shortBar.At(5), (P{44, 0}));

  // A hidden button takes no place; the bar narrows again when shown ones fit.
  shortBar.buttons[1]->SetVisible(false);
  shortBar.buttons[4]->SetVisible(false);
  shortBar.bar.Arrange();
  EXPECT_EQ(shortBar.At(3), (P{0, 44}));
  // Buttons 0, 2 and 3 end at 66; the separator would reach 72, so it wraps and button 5 starts at
  // 6.
  EXPECT_EQ(shortBar.At(5), (P{22, 6})) << "below the separator that opened the column";
  EXPECT_EQ(shortBar.bar.Columns(), 2);
  EXPECT_EQ(shortBar.bar.Width(), 44);
}

}  // namespace
}  // namespace kuv
