#pragma once
// Tests only: a saved metafile opened by an outside program. LibreOffice
// Draw converts it to a picture, which must look like our own replay of it.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/metafile.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/soffice_for_tests.h"

namespace kuv::test {

// The box of the pixels that are not white.
inline TRect DrawnBox(TCairoDC& picture) {
  TRect box{picture.Width(), picture.Height(), 0, 0};
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (ChannelDistance(picture.GetPixel(x, y), clWhite) > 32) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

// Saves the metafile, has LibreOffice Draw convert it to a picture and
// compares that with our replay: the picture is found on the page by the
// box of what is drawn, and each of our pixels must match one within 2
// pixels. Skipped without soffice.
inline void ExpectLibreOfficeShowsWhatWeReplay(TMetafile& metafile) {
  if (SofficePath().empty()) GTEST_SKIP() << "soffice is not installed (Debian package libreoffice-draw-nogui)";
  ScratchFolder folder;
  {
    TFileStream out(folder / "page.emf", FileMode::Create);
    metafile.SaveToStream(out);
  }
  ASSERT_TRUE(SofficeConvert(folder.Path(), {}, "png", folder.Path(), {folder / "page.emf"}))
      << folder.Read("soffice.log");
  auto theirs = TCairoDC::LoadPng(folder / "page.png");
  // Our replay over white, as the page shows it.
  TCairoDC ours(metafile.Width(), metafile.Height());
  metafile.Draw(ours, {0, 0, metafile.Width(), metafile.Height()});
  TRect mine = DrawnBox(ours), found = DrawnBox(*theirs);
  EXPECT_NEAR(found.Width(), mine.Width(), 2);
  EXPECT_NEAR(found.Height(), mine.Height(), 2);
  const int shiftX = found.Left - mine.Left, shiftY = found.Top - mine.Top;
  int differing = 0;
  for (int y = 0; y < ours.Height(); ++y)
    for (int x = 0; x < ours.Width(); ++x) {
      int best = 255;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          TColor other = theirs->GetPixel(x + shiftX + dx, y + shiftY + dy);
          if (other != clNone) best = std::min(best, ChannelDistance(ours.GetPixel(x, y), other));
        }
      if (best > 64) ++differing;
    }
  EXPECT_LT(differing, ours.Width() * ours.Height() / 100) << "see " << folder.Path();
}

}  // namespace kuv::test
