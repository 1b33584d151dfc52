/*
 * Checks one drag of a splitter for each alignment by sending mouse messages straight to the bar,
 * then compares the neighbour's size, the OnMoved count and the bar's final place.
 */
#include "platform/controls/splitter.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(Splitter, DraggingResizesTheNeighbourOnItsSide) {
  struct {
    TAlign align;
    int32_t dragTo;  // along the bar's axis, in its own coordinates
    int32_t size;
  } cases[] = {
      {TAlign::alLeft, 31, 80}, {TAlign::alLeft, -40, 30},  // never below MinSize
      {TAlign::alRight, -19, 70}, {TAlign::alTop, 11, 60}, {TAlign::alBottom, 11, 40},
  };
  for (const auto& c : cases) {
    TWinControl form;
    form.SetBounds(0, 0, 200, 200);
    TWinControl side, rest;
    TSplitter splitter;
    side.SetAlign(c.align);
    side.SetBounds(0, 0, 50, 50);
    side.SetParent(&form);
    splitter.SetAlign(c.align);
    splitter.SetBounds(0, 0, 3, 3);
    splitter.SetParent(&form);
    rest.SetAlign(TAlign::alClient);
    rest.SetParent(&form);
    int moved = 0;
    splitter.OnMoved = [&](TControl*) { ++moved; };
    const bool across = c.align == TAlign::alLeft || c.align == TAlign::alRight;
    splitter.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(1, 1));
    splitter.Perform(WM_MOUSEMOVE, MK_LBUTTON, across ? MakeLParam(c.dragTo, 1) : MakeLParam(1, c.dragTo));
    // The release point does not matter, since only moves change the size.
    splitter.Perform(WM_LBUTTONUP, 0, MakeLParam(1, 1));
    EXPECT_EQ(across ? side.Width() : side.Height(), c.size) << int(c.align) << " " << c.dragTo;
    EXPECT_EQ(moved, 1);
    // The bar follows the edge it splits.
    const TRect& bar = splitter.BoundsRect();
    const TRect& s = side.BoundsRect();
    EXPECT_TRUE(bar.Left == s.Right || bar.Right == s.Left || bar.Top == s.Bottom || bar.Bottom == s.Top);
  }
}

}  // namespace
}  // namespace kuv
