// The pager's own looks against their reference pictures: the horizontal
// style in two rows and the vertical style, each with a selected selector.
#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"

namespace kuv {
namespace {

const bool pagerFontsPinned = test::PinTestFonts();

TEST(PagerPicture, HorizontalInTwoRowsAndVertical) {
  ASSERT_TRUE(pagerFontsPinned);
  test::ExpectSamplePictures(PagerSamples());
}

}  // namespace
}  // namespace kuv
