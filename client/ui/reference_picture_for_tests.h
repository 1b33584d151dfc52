#pragma once
// Tests only: a painted picture against its reference PNG under testdata,
// each channel within 2. A mismatch writes the actual picture and a
// difference picture beside the log and fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/ui/gallery_samples.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv::test {

// Pins the test fonts; call before fontconfig first starts (a static initializer).
inline bool PinTestFonts() {
  setenv("FONTCONFIG_FILE", KUV_UI_TESTDATA "/fonts.conf", 1);
  return true;
}

inline int ChannelDistance(TColor a, TColor b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

// KUV_WRITE_REFERENCES=1 writes the references instead.
inline void ExpectReferencePicture(TCairoDC& actual, const std::string& name) {
  if (std::getenv("KUV_WRITE_REFERENCES")) actual.SavePng(std::string(KUV_UI_TESTDATA "/") + name + ".png");
  auto reference = TCairoDC::LoadPng(std::string(KUV_UI_TESTDATA "/") + name + ".png");
  ASSERT_EQ(reference->Width(), actual.Width()) << name;
  ASSERT_EQ(reference->Height(), actual.Height()) << name;
  TCairoDC difference(actual.Width(), actual.Height());
  int worst = 0;
  for (int y = 0; y < actual.Height(); ++y)
    for (int x = 0; x < actual.Width(); ++x) {
      int distance = ChannelDistance(actual.GetPixel(x, y), reference->GetPixel(x, y));
      worst = std::max(worst, distance);
      if (distance > 2) difference.SetPixel(x, y, clBlack);
    }
  EXPECT_LE(worst, 2) << name;
  if (worst > 2) {
    actual.SavePng(name + ".actual.png");
    difference.SavePng(name + ".diff.png");
    ADD_FAILURE() << "see " << std::filesystem::current_path().string() << "/" << name << ".diff.png";
  }
}

// Each sample drawn against the reference picture of its name.
inline void ExpectSamplePictures(const std::vector<TGallerySample>& samples) {
  for (const TGallerySample& sample : samples) {
    TCairoDC actual(sample.Width, sample.Height);
    sample.Draw(actual);
    ExpectReferencePicture(actual, sample.Name);
  }
}

}  // namespace kuv::test
