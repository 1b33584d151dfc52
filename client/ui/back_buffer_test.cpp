#include "client/ui/back_buffer.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

// A grid paints a row's cells side by side into the cell buffer before
// copying the row: a cell that grows the buffer must keep the cells before it.
TEST(CellBuffer, GrowingKeepsWhatItHoldsAndItsOrigin) {
  TCairoDC& first = GrowBackBuffer(8, 8);
  const int width = first.Width(), height = first.Height();
  first.State().Origin = {};
  first.SetPixel(3, 4, clRed);
  first.State().Origin = {5, 0};
  TCairoDC& grown = GrowBackBuffer(width + 16, height + 4);
  ASSERT_GE(grown.Width(), width + 16);
  ASSERT_GE(grown.Height(), height + 4);
  EXPECT_EQ(grown.State().Origin.X, 5);
  grown.State().Origin = {};
  EXPECT_EQ(grown.GetPixel(3, 4), clRed);
}

}  // namespace
}  // namespace kuv
