// The sample portal page as the gallery draws it, against its reference
// picture: cards with frames and caption bands, the first one hovered with
// its button and help icon, captions with the age of their data; and the
// cards' three pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "client/ui/gallery_samples.h"
#include "client/ui/reference_picture_for_tests.h"
#include "reports/items/report_items_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

const bool kFontsPinned = test::PinTestFonts();

TEST(DashPagePictureTest, TheSamplePortalPageShowsItsCardsAndTheHoveredOneAndTheCardPictures) {
  ASSERT_TRUE(kFontsPinned);
  setenv("KUV_PROGRAM_PATH", PROGRAMS_FOLDER "/program", 1);
  // The gallery reads the samples from the source tree, where make runs it.
  const char* source = std::getenv("KUV_SOURCE_DIR");
  ASSERT_TRUE(source);
  std::filesystem::current_path(source);
  Testing::StartReportUnits();
  std::vector<TGallerySample> samples = DashboardSamples();
  std::erase_if(samples, [](const TGallerySample& sample) { return sample.Name == "dashboard-header"; });
  ASSERT_EQ(samples.size(), 2u);
  test::ExpectSamplePictures(samples);
}

}  // namespace
}  // namespace kuv::Reports
