// A saved metafile opened by an outside program: LibreOffice Draw converts it
// to a picture, which must look like our own replay of it.
#include <gtest/gtest.h>

#include "platform/graphics/libreoffice_picture_for_tests.h"

namespace kuv {
namespace {

const bool kViewerFontsPinned = test::PinTestFonts();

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
  test::ExpectLibreOfficeShowsWhatWeReplay(metafile);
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
  test::ExpectLibreOfficeShowsWhatWeReplay(metafile);
}

}  // namespace
}  // namespace kuv
