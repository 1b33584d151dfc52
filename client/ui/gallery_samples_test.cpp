#include "client/ui/gallery_samples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

// Pins the fonts before fontconfig first starts.
const bool galleryFontsPinned = [] {
  setenv("FONTCONFIG_FILE", KUV_UI_TESTDATA "/fonts.conf", 1);
  return true;
}();

int ChannelDistance(TColor a, TColor b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

// The sample against its reference picture, each channel within 2; a
// mismatch writes the actual picture and a difference picture beside the log.
TEST(GallerySamplesTest, MatchReferencePictures) {
  ASSERT_TRUE(galleryFontsPinned);
  for (const TGallerySample& sample : GallerySamples()) {
    TCairoDC actual(sample.Width, sample.Height);
    sample.Draw(actual);
    auto reference = TCairoDC::LoadPng(std::string(KUV_UI_TESTDATA "/") + sample.Name + ".png");
    ASSERT_EQ(reference->Width(), sample.Width) << sample.Name;
    ASSERT_EQ(reference->Height(), sample.Height) << sample.Name;
    TCairoDC difference(sample.Width, sample.Height);
    int worst = 0;
    for (int y = 0; y < sample.Height; ++y)
      for (int x = 0; x < sample.Width; ++x) {
        int distance = ChannelDistance(actual.GetPixel(x, y), reference->GetPixel(x, y));
        worst = std::max(worst, distance);
        if (distance > 2) difference.SetPixel(x, y, clBlack);
      }
    EXPECT_LE(worst, 2) << sample.Name;
    if (worst > 2) {
      actual.SavePng(sample.Name + ".actual.png");
      difference.SavePng(sample.Name + ".diff.png");
      ADD_FAILURE() << "see " << std::filesystem::current_path().string() << "/" << sample.Name << ".diff.png";
    }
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
