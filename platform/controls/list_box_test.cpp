/*
 * Exercises the list box and the popup menu without a desktop. The list box is checked by its row
 * geometry, its prefix search and the pixels it paints into an in-memory context. The menu is
 * driven by a chooser function that answers in place of a user, and each item's click handler
 * records its index.
 */
#include "platform/controls/list_box.h"

#include <gtest/gtest.h>

#include "platform/controls/popup_menu.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/color.h"

namespace kuv {
namespace {

TEST(ListBox, IntegralHeightSelectionByPrefixAndItemAtPos) {
  TListBox box;
  box.SetItemHeight(11);
  box.SetIntegralHeight(true);
  box.SetBounds(0, 0, 80, 40);
  // (40 - 4) / 11 leaves three whole rows, so the height shrinks from 40 to 37; the 4 is a 2-pixel
  // edge above and below the rows.
  EXPECT_EQ(box.Height(), 3 * 11 + 4);
  for (const char* text : {"alfa", "Abacate", "abc", "beta"}) box.AddItem(text);
  EXPECT_EQ(box.SelectString(-1, "AB"), 1);
  EXPECT_EQ(box.SelectString(1, "ab"), 2);  // after the start
  EXPECT_EQ(box.SelectString(2, "al"), 0);  // wraps around
  EXPECT_EQ(box.SelectString(-1, "z"), -1);
  // The failed search for "z" left the earlier selection alone.
  EXPECT_EQ(box.ItemIndex(), 0);
  box.SetItemIndex(3);  // scrolled into view
  // Three rows fit, so showing item 3 at the bottom puts item 1 on top.
  EXPECT_EQ(box.TopIndex(), 1);
  // y = 16 less the edge of 2 is 14, which is visible row 1; with item 1 on top that is item 2.
  EXPECT_EQ(box.ItemAtPos({5, 2 + 11 + 3}), 2);
  EXPECT_EQ(box.ItemAtPos({5, 1}), -1);
}

// The chosen item's row shows the highlight behind its text, the others the list's colour.
TEST(ListBox, TheChosenItemIsPaintedHighlighted) {
  TListBox box;
  box.SetItemHeight(11);
  box.SetBounds(0, 0, 60, 3 * 11 + 4);
  for (const char* text : {"Unidade", "Caixa", "Pacote"}) box.AddItem(text);
  box.SetItemIndex(1);
  TCairoDC dc(box.Width(), box.Height());
  box.PaintTo(dc, 0, 0);
  const int32_t right = box.Width() - 4;  // beyond the texts
  EXPECT_EQ(dc.GetPixel(right, 2 + 11 + 5), ColorToRGB(clHighlight));
  EXPECT_EQ(dc.GetPixel(right, 2 + 5), ColorToRGB(clWindow));
  EXPECT_EQ(dc.GetPixel(right, 2 + 2 * 11 + 5), ColorToRGB(clWindow));
}

TEST(PopupMenu, TheChooserPicksAnItemAndSeparatorsDoNothing) {
  TPopupMenu menu;
  std::vector<int32_t> clicked;
  for (const char* caption : {"Um", "-", "Dois"}) {
    auto item = std::make_unique<TMenuItem>();
    item->Caption = caption;
    item->OnClick = [&](TMenuItem& i) { clicked.push_back(i.MenuIndex()); };
    menu.Add(std::move(item));
  }
  menu.Items(2)->Default = true;
  EXPECT_EQ(menu.DefaultItem(), menu.Items(2));
  menu.Popup(0, 0);  // no chooser: closed without a choice
  TPoint shownAt;
  int32_t choice = 2;
  TPopupChooser old = SetPopupChooser([&](TPopupMenu&, TPoint p) {
    shownAt = p;
    return choice;
  });
  menu.Popup(10, 20);
  // Item 1 is the separator: it has a handler too, yet choosing it must not add to clicked.
  choice = 1;
  menu.Popup(10, 20);
  // The chooser refers to locals of this test, so it must not stay installed after them.
  SetPopupChooser(old);
  EXPECT_EQ(clicked, std::vector<int32_t>{2});
  EXPECT_EQ(shownAt, (TPoint{10, 20}));
}

}  // namespace
}  // namespace kuv
