// The link bar's sample (links with pictures from an image list and from a
// bitmap, an expanded group, a separator) against its reference picture.
#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"

namespace kuv {
namespace {

const bool linkFontsPinned = test::PinTestFonts();

TEST(LinkBarPicture, LinksGroupSeparatorAndPictures) {
  ASSERT_TRUE(linkFontsPinned);
  test::ExpectSamplePictures(LinkBarSamples());
}

}  // namespace
}  // namespace kuv
