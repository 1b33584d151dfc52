#include "client/ui/gallery_samples.h"

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

const bool galleryFontsPinned = test::PinTestFonts();

TEST(GallerySamplesTest, MatchReferencePictures) {
  ASSERT_TRUE(galleryFontsPinned);
  for (const TGallerySample& sample : GallerySamples()) {
    TCairoDC actual(sample.Width, sample.Height);
    sample.Draw(actual);
    test::ExpectReferencePicture(actual, sample.Name);
  }
}

TEST(GallerySamplesTest, OneControlThroughBothBackEnds) {
  const TGallerySample& sample = GallerySamples()[1];
  TCairoDC raster(sample.Width, sample.Height);
  TRecordingDC dc(&raster);
  sample.Draw(dc);
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{
                            "Rectangle 2,2,122,26 brush=16777215 pen=0,1,dot",
                            "TextOut 4,7 \"Quillomar\" color=0 font=Liberation Sans,10",
                        }));
  EXPECT_EQ(raster.GetPixel(2, 2), clBlack);  // the dotted outline starts with a dot
  EXPECT_EQ(raster.GetPixel(3, 2), clWhite);
  EXPECT_EQ(raster.GetPixel(1, 1), clWhite);
}

}  // namespace
}  // namespace kuv
