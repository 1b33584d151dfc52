#pragma once
// Tests only: a picture against its reference PNG in the test data folder,
// each channel within 2; KUV_WRITE_REFERENCES=1 writes the references
// instead. A mismatch leaves the actual picture beside the test's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/graphics/cairo_dc.h"

namespace kuv::test {

inline void ExpectMatchesReference(TCairoDC& actual, const std::string& name) {
  const std::string path = std::string(KUV_UI_TESTDATA "/") + name + ".png";
  if (std::getenv("KUV_WRITE_REFERENCES")) actual.SavePng(path);
  auto reference = TCairoDC::LoadPng(path);
  ASSERT_EQ(reference->Width(), actual.Width()) << name;
  ASSERT_EQ(reference->Height(), actual.Height()) << name;
  int worst = 0;
  for (int y = 0; y < actual.Height(); ++y)
    for (int x = 0; x < actual.Width(); ++x) {
      TColor a = actual.GetPixel(x, y), r = reference->GetPixel(x, y);
      worst = std::max({worst, std::abs(GetRValue(a) - GetRValue(r)), std::abs(GetGValue(a) - GetGValue(r)),
                        std::abs(GetBValue(a) - GetBValue(r))});
    }
  EXPECT_LE(worst, 2) << name;
  if (worst > 2) actual.SavePng(name + ".actual.png");
}

}  // namespace kuv::test
