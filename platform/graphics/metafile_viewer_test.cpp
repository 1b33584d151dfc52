// A saved metafile opened by an outside program: LibreOffice Draw converts it
// to a picture, which must look like our own replay of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/metafile.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/soffice_for_tests.h"

namespace kuv {
namespace {

const bool kViewerFontsPinned = test::PinTestFonts();

// The box of the pixels that are not white.
TRect DrawnBox(TCairoDC& picture) {
  TRect box{picture.Width(), picture.Height(), 0, 0};
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (test::ChannelDistance(picture.GetPixel(x, y), clWhite) > 32) {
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
void ExpectLibreOfficeShowsWhatWeReplay(TMetafile& metafile) {
  if (test::SofficePath().empty()) GTEST_SKIP() << "soffice is not installed (Debian package libreoffice-draw-nogui)";
  ScratchFolder folder;
  {
    TFileStream out(folder / "page.emf", FileMode::Create);
    metafile.SaveToStream(out);
  }
  ASSERT_TRUE(test::SofficeConvert(folder.Path(), {}, "png", folder.Path(), {folder / "page.emf"}))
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
          if (other != clNone) best = std::min(best, test::ChannelDistance(ours.GetPixel(x, y), other));
        }
      if (best > 64) ++differing;
    }
  EXPECT_LT(differing, ours.Width() * ours.Height() / 100) << "see " << folder.Path();
}

TEST(MetafileViewer, LibreOfficeDrawShowsWhatWeReplay) {
  TMetafile metafile;
  metafile.SetSize(240, 160);
  {
    auto canvas = metafile.NewCanvas();
    TDrawState& s = canvas->State();
    s.Brush.Color = clWhite;
    canvas->FillRect({0, 0, 240, 160});
    s.Brush.Color = RGB(0, 0, 200);
    s.Pen = {clBlack, 1, TPenStyle::psSolid};
    canvas->Rectangle({10, 10, 110, 70});
    s.Brush.Color = RGB(220, 0, 0);
    canvas->Polygon({{130, 10}, {230, 10}, {180, 80}});
    s.Pen = {RGB(0, 150, 0), 5, TPenStyle::psSolid, true, TPenCap::pcSquare, TPenJoin::pjMiter};
    canvas->Polyline({{10, 100}, {60, 140}, {110, 100}, {160, 140}});
    s.Font.Name = "Liberation Sans";
    s.Font.Points = 20;
    s.TextColor = clBlack;
    s.BkMode = TBkMode::bmTransparent;
    canvas->TextOut(150, 110, "Kuv");
  }
  ExpectLibreOfficeShowsWhatWeReplay(metafile);
}

// Gradient records are left out: the LibreOffice of Debian 12 (7.4) does
// not draw them (pictures_test reads them back).
TEST(MetafileViewer, LibreOfficeDrawShowsTranslucentFillsAndTextOutlines) {
  TMetafile metafile;
  metafile.SetSize(240, 160);
  {
    auto canvas = metafile.NewCanvas();
    canvas->State().Brush.Color = clWhite;
    canvas->FillRect({0, 0, 240, 160});
    canvas->State().Brush.Color = RGB(220, 0, 0);
    canvas->FillRect({10, 10, 110, 70});
    canvas->FillPath(TPath().MoveTo(60, 40).LineTo(180, 40).LineTo(180, 100).LineTo(60, 100).Close(),
                     TPathBrush{RGB(0, 0, 0), 96});
    canvas->State().Font.Name = "Liberation Sans";
    canvas->State().Font.Points = 48;
    canvas->FillPath(TPath().Text(20, 90, "Kuv"), TPathBrush{RGB(0, 0, 160), 255});
  }
  ExpectLibreOfficeShowsWhatWeReplay(metafile);
}

}  // namespace
}  // namespace kuv
