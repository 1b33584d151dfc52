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
  test::ExpectSamplePictures(GallerySamples());
}

// The Windows faces forms and reports name draw in free faces of their metrics.
TEST(GallerySamplesTest, WindowsFacesDrawInTheirLiberationFaces) {
  ASSERT_TRUE(galleryFontsPinned);
  const std::pair<const char*, const char*> faces[] = {
      {"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
      {"Tahoma", "Liberation Sans"}, {"Verdana", "Liberation Sans"},       {"MS Sans Serif", "Liberation Sans"},
      {"Segoe UI", "Liberation Sans"}};
  TCairoDC dc(10, 10);
  const auto extent = [&dc](const char* face) {
    dc.State().Font = TFontState{face, 10};
    return dc.TextExtent("Quillomar: pedido 1042, R$ 1.250,00");
  };
  for (const auto& [windows, free] : faces) EXPECT_EQ(extent(windows), extent(free)) << windows;
  EXPECT_NE(extent("Liberation Sans"), extent("DejaVu Sans"));  // the widths tell the faces apart
}

TEST(GallerySamplesTest, OneControlThroughBothBackEnds) {
  const TGallerySample& sample = GallerySamples()[1];
  TCairoDC raster(sample.Width, sample.Height);
  TRecordingDC dc(&raster);
  sample.Draw(dc);
  // The plain painter's white face, the text, then the two lines of the sunken border on each side.
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{
                            "FillRect 2,2,122,26 brush=" + std::to_string(clWindow),
                            "TextOut 4,7 \"Quillomar\" color=0 font=Liberation Sans,10",
                            "FillRect 2,2,121,3 brush=" + std::to_string(clBtnShadow),
                            "FillRect 2,2,3,25 brush=" + std::to_string(clBtnShadow),
                            "FillRect 2,25,122,26 brush=" + std::to_string(clBtnHighlight),
                            "FillRect 121,2,122,26 brush=" + std::to_string(clBtnHighlight),
                            "FillRect 3,3,120,4 brush=4210752",
                            "FillRect 3,3,4,24 brush=4210752",
                            "FillRect 3,24,121,25 brush=" + std::to_string(clBtnFace),
                            "FillRect 120,3,121,25 brush=" + std::to_string(clBtnFace),
                        }));
  EXPECT_EQ(raster.GetPixel(2, 2), RGB(128, 128, 128));  // the border's outer shadow
  EXPECT_EQ(raster.GetPixel(3, 3), RGB(64, 64, 64));     // and its inner dark line
  EXPECT_EQ(raster.GetPixel(10, 4), clWhite);            // the face
  EXPECT_EQ(raster.GetPixel(1, 1), clWhite);
}

}  // namespace
}  // namespace kuv
