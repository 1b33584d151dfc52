// The metafile records of gradients and translucent pictures, read from
// bytes written by hand after emf_format.h, and the canvas that writes them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

std::string U32le(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string U16le(uint16_t v) { return {char(v), char(v >> 8)}; }
std::string EmfRecord(uint32_t type, const std::string& fields) { return U32le(type) + U32le(8 + fields.size()) + fields; }

// A metafile of 10 x 10 pixels holding the records.
std::unique_ptr<TMetafile> MetafileOf(const std::string& records) {
  std::string body = records + EmfRecord(14, U32le(0) + U32le(16) + U32le(20));
  std::string header = U32le(1) + U32le(88) + U32le(0) + U32le(0) + U32le(9) + U32le(9) + U32le(0) + U32le(0) +
                       U32le(265) + U32le(265) + " EMF" + U32le(0x10000) + U32le(88 + body.size()) + U32le(3) +
                       U16le(1) + U16le(0) + U32le(0) + U32le(0) + U32le(0) + U32le(1024) + U32le(768) + U32le(320) +
                       U32le(240);
  auto metafile = std::make_unique<TMetafile>();
  TMemoryStream in(header + body);
  metafile->LoadFromStream(in);
  return metafile;
}

std::string Saved(TMetafile& metafile) {
  TMemoryStream out;
  metafile.SaveToStream(out);
  return out.ToString();
}

// Red at the left edge (1, 1) to blue at the right (9, 5), left to right.
const std::string kGradientRecord =
    EmfRecord(118, U32le(1) + U32le(1) + U32le(8) + U32le(4) +                   // bounds
                       U32le(2) + U32le(1) + U32le(0) +                          // 2 vertices, 1 rectangle, mode
                       U32le(1) + U32le(1) + U16le(0xFF00) + U16le(0) + U16le(0) + U16le(0xFF00) +
                       U32le(9) + U32le(5) + U16le(0) + U16le(0) + U16le(0xFF00) + U16le(0xFF00) +
                       U32le(0) + U32le(1));                                     // upper left, lower right

TEST(EmfRecords, GradientFillRecordShadesItsRectangle) {
  auto picture = MetafileOf(kGradientRecord);
  auto raster = picture->Rasterize();
  EXPECT_GT(GetRValue(raster->GetPixel(1, 3)), 220);
  EXPECT_LT(GetBValue(raster->GetPixel(1, 3)), 35);
  EXPECT_GT(GetBValue(raster->GetPixel(8, 3)), 220);
  EXPECT_NEAR(GetRValue(raster->GetPixel(5, 3)), 102, 16);  // 4.5 of 8 pixels towards blue
  EXPECT_EQ(raster->GetAlpha(9, 3), 0);
  EXPECT_EQ(raster->GetAlpha(5, 5), 0);

  // The canvas writes the same record.
  TMetafile recorded;
  recorded.SetSize(10, 10);
  recorded.NewCanvas()->GradientFill({1, 1, 9, 5}, clRed, RGB(0, 0, 255), true);
  EXPECT_NE(Saved(recorded).find(kGradientRecord), std::string::npos);
}

// An alpha-blend record putting a 2 x 1 bitmap at (1, 1) stretched to 4 x 2:
// left pixel red at alpha 128 (premultiplied: 128, 0, 0), right pixel clear.
std::string AlphaBlendRecord(uint8_t constantAlpha, uint8_t format) {
  std::string info = U32le(40) + U32le(2) + U32le(1) + U16le(1) + U16le(32) + U32le(0) + U32le(8) +
                     std::string(16, '\0');
  std::string bits = std::string("\x00\x00\x80\x80", 4) + std::string(4, '\0');
  std::string identity = U32le(0x3F800000) + U32le(0) + U32le(0) + U32le(0x3F800000) + U32le(0) + U32le(0);
  return EmfRecord(114, U32le(1) + U32le(1) + U32le(4) + U32le(2) +             // bounds
                            U32le(1) + U32le(1) + U32le(4) + U32le(2) +         // destination
                            std::string{char(0), char(0), char(constantAlpha), char(format)} +
                            U32le(0) + U32le(0) + identity + U32le(0) + U32le(0) +  // source, transform, colour, usage
                            U32le(108) + U32le(40) + U32le(148) + U32le(8) + U32le(2) + U32le(1) + info + bits);
}

TEST(EmfRecords, AlphaBlendRecordBlendsByPixelAndConstantAlpha) {
  struct Case {
    uint8_t ConstantAlpha, Format;
    TColor Left, Right;  // over white
  } cases[] = {
      {255, 1, RGB(255, 127, 127), clWhite},        // the pixels' own alpha
      {128, 1, RGB(255, 191, 191), clWhite},        // and half of it again
      {128, 0, RGB(191, 127, 127), RGB(127, 127, 127)},  // without pixel alpha: dark red and black, half over
  };
  for (const Case& c : cases) {
    auto picture = MetafileOf(AlphaBlendRecord(c.ConstantAlpha, c.Format));
    TCairoDC page(10, 10);
    picture->Play(page);
    auto near = [](TColor a, TColor b) {
      return std::abs(GetRValue(a) - GetRValue(b)) <= 2 && std::abs(GetGValue(a) - GetGValue(b)) <= 2 &&
             std::abs(GetBValue(a) - GetBValue(b)) <= 2;
    };
    EXPECT_TRUE(near(page.GetPixel(2, 2), c.Left)) << int(c.ConstantAlpha) << " " << std::hex << page.GetPixel(2, 2);
    EXPECT_TRUE(near(page.GetPixel(4, 2), c.Right)) << int(c.ConstantAlpha) << " " << std::hex << page.GetPixel(4, 2);
    EXPECT_EQ(page.GetPixel(5, 2), clWhite);
    EXPECT_EQ(page.GetPixel(2, 3), clWhite);
  }
}

TEST(EmfRecords, CanvasRecordsTranslucentPathsAsTheirPixelsAndTextAsItsOutline) {
  TMetafile metafile;
  metafile.SetSize(60, 40);
  {
    auto canvas = metafile.NewCanvas();
    canvas->FillPath(TPath().MoveTo(0, 0).LineTo(20, 0).LineTo(20, 20).LineTo(0, 20).Close(),
                     TPathBrush{RGB(0, 0, 255), 128});
    TPathBrush gradient{clRed, 255, true, RGB(0, 0, 255), 255, 30, 0, 50, 0};
    canvas->FillPath(TPath().MoveTo(30, 0).LineTo(50, 0).LineTo(50, 10).LineTo(30, 10).Close(), gradient);
    canvas->StrokePath(TPath().MoveTo(30, 15).LineTo(50, 15), clBlack, 64, 4);
    canvas->State().Font.Name = "DejaVu Sans";
    canvas->State().Font.Points = 14;
    canvas->FillPath(TPath().Text(2, 22, "H"), TPathBrush{clBlack, 255});
  }
  std::string bytes = Saved(metafile);
  auto has = [&](uint32_t type) {
    for (size_t at = 108; at + 8 <= bytes.size();) {
      uint32_t recordType = 0, size = 0;
      memcpy(&recordType, &bytes[at], 4);
      memcpy(&size, &bytes[at + 4], 4);
      if (recordType == type) return true;
      at += size;
    }
    return false;
  };
  EXPECT_TRUE(has(114));   // alpha blend
  EXPECT_TRUE(has(59));    // the letter's outline as a path
  EXPECT_FALSE(has(84));   // and not as text
  // Played back the records show what cairo draws directly.
  TCairoDC direct(60, 40), played(60, 40);
  direct.FillPath(TPath().MoveTo(0, 0).LineTo(20, 0).LineTo(20, 20).LineTo(0, 20).Close(),
                  TPathBrush{RGB(0, 0, 255), 128});
  TMemoryStream in(bytes);
  TMetafile read;
  read.LoadFromStream(in);
  read.Play(played);
  EXPECT_EQ(played.GetPixel(10, 10), direct.GetPixel(10, 10));
  EXPECT_GT(GetRValue(played.GetPixel(31, 5)), 200);  // the gradient's red end
  EXPECT_GT(GetBValue(played.GetPixel(49, 5)), 200);  // and its blue end
  EXPECT_LT(GetBValue(played.GetPixel(31, 5)), 60);
  const TColor stroke = played.GetPixel(40, 15);
  EXPECT_GT(GetRValue(stroke), 150);  // a quarter of black over white
  EXPECT_LT(GetRValue(stroke), 230);
  // The letter H: its left stem is inked, its middle above the bar is not.
  int inked = 0;
  for (int y = 24; y < 38; ++y) inked += GetRValue(played.GetPixel(4, y)) < 128;
  EXPECT_GT(inked, 6);
}

// The records that follow a first rectangle drawn in text mode, once a
// mapping is set: a page of 600 units an inch shown at 96 pixels per inch,
// its corner at (10, 20), on a context whose origin is (3, 4).
std::string RecordsAfterTheFirstRectangle(TMetafile& metafile) {
  const std::string saved = Saved(metafile);
  const std::string first = EmfRecord(43, U32le(1) + U32le(1) + U32le(5) + U32le(5));
  size_t at = saved.find(first);
  EXPECT_NE(at, std::string::npos);
  return at == std::string::npos ? "" : saved.substr(at + first.size(), saved.size() - at - first.size() - 20);
}

// 600 logical units an inch at 96 pixels per inch, the page's corner at corner.
void MapPageAt96(TDeviceContext& dc, TPoint corner) {
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExtEx(600, 600);
  dc.SetViewportExtEx(96, 96);
  dc.SetViewportOrgEx(corner.X, corner.Y);
}

std::string Pair(int32_t x, int32_t y) { return U32le(uint32_t(x)) + U32le(uint32_t(y)); }

TEST(EmfRecords, CanvasRecordsTheMappingModeAndDrawsInLogicalUnits) {
  const std::string pageMapping = EmfRecord(17, U32le(8)) + EmfRecord(9, Pair(600, 600)) +
                                  EmfRecord(11, Pair(96, 96)) + EmfRecord(12, Pair(13, 24));
  const std::string rectangle = EmfRecord(43, Pair(0, 0) + Pair(600, 300));
  struct Case {
    const char* What;
    void (*Draw)(TDeviceContext&);
    std::string Records;
  } cases[] = {
      {"the mapping's records come before the first drawing in logical units",
       [](TDeviceContext& dc) {
         MapPageAt96(dc, {10, 20});
         dc.Rectangle({0, 0, 600, 300});
         dc.Rectangle({0, 0, 600, 300});
       },
       pageMapping + rectangle + rectangle},
      {"a clip is written in surface units under the text mode, then the mapping comes back",
       [](TDeviceContext& dc) {
         MapPageAt96(dc, {10, 20});
         dc.IntersectClipRect({0, 0, 300, 300});
         dc.Rectangle({0, 0, 600, 300});
       },
       EmfRecord(75, U32le(0) + U32le(5)) + EmfRecord(30, Pair(13, 24) + Pair(61, 72)) + pageMapping + rectangle},
      {"an isotropic mapping is written as the anisotropic one of its extents",
       [](TDeviceContext& dc) {
         dc.SetMapMode(MM_ISOTROPIC);
         dc.SetWindowExtEx(100, 100);
         dc.SetViewportExtEx(200, -50);
         dc.Rectangle({0, 0, 600, 300});
       },
       EmfRecord(17, U32le(8)) + EmfRecord(9, Pair(100, 100)) + EmfRecord(11, Pair(50, -50)) +
           EmfRecord(12, Pair(3, 4)) + rectangle},
      {"a fixed mode is its mode alone, and back in text mode the origin is added to the coordinates",
       [](TDeviceContext& dc) {
         dc.SetMapMode(MM_LOMETRIC);
         dc.Rectangle({0, 0, 600, 300});
         dc.SetMapMode(MM_TEXT);
         dc.Rectangle({0, 0, 6, 3});
       },
       EmfRecord(17, U32le(2)) + EmfRecord(12, Pair(3, 4)) + rectangle + EmfRecord(17, U32le(1)) +
           EmfRecord(12, Pair(0, 0)) + EmfRecord(43, Pair(3, 4) + Pair(9, 7))},
  };
  for (const Case& c : cases) {
    TMetafile metafile;
    metafile.SetSize(200, 100);
    {
      auto canvas = metafile.NewCanvas();
      canvas->Rectangle({1, 1, 5, 5});
      canvas->State().Origin = {3, 4};
      c.Draw(*canvas);
    }
    EXPECT_EQ(RecordsAfterTheFirstRectangle(metafile), c.Records) << c.What;
  }
}

// One drawing in the units of a page at 600 per inch, with a clip, a
// translucent path, a pixel and text, shown at 96 pixels per inch.
void DrawOnAPageOf600(TDeviceContext& dc) {
  dc.State().Origin = {4, 2};
  MapPageAt96(dc, {6, 8});
  dc.State().Brush = {RGB(255, 230, 150), false};
  dc.State().Pen = {RGB(0, 0, 160), 1, TPenStyle::psSolid};
  dc.Rectangle({0, 0, 1200, 700});
  dc.State().Brush = {RGB(120, 200, 120), false};
  dc.Ellipse({100, 100, 500, 400});
  dc.RoundRect({600, 100, 1100, 400}, 120, 120);
  dc.MoveTo(100, 500);
  dc.LineTo(1100, 650);
  dc.FillRect({700, 450, 900, 520});
  dc.SetPixel(1150, 50, clRed);
  dc.FillPath(TPath().MoveTo(300, 300).LineTo(900, 300).LineTo(600, 650).Close(), TPathBrush{RGB(0, 0, 255), 100});
  dc.SaveDC();
  dc.IntersectClipRect({0, 0, 400, 700});
  dc.GradientFill({200, 420, 600, 480}, clRed, RGB(0, 0, 255), true);
  dc.RestoreDC();
  dc.State().BkMode = TBkMode::bmTransparent;
  dc.State().Font.Name = "DejaVu Sans";
  dc.State().Font.Points = 10;
  dc.State().Font.PixelsPerInch = 600;
  dc.TextOut(650, 530, "Quillomar");
}

// A pie slice is a path of a line and an arc: played back, the arc joins
// the path and the slice is filled, not stroked.
TEST(EmfRecords, AnArcInAPathIsPartOfTheFilledFigure) {
  TMetafile metafile;
  metafile.SetSize(100, 100);
  {
    auto canvas = metafile.NewCanvas();
    canvas->State().Brush.Color = clWhite;
    canvas->FillRect({0, 0, 100, 100});
    canvas->State().Brush.Color = clRed;
    canvas->State().Pen.Style = TPenStyle::psClear;
    canvas->DrawPath(TPath().MoveTo(50, 50).Arc(50, 50, 40, 90, -90).Close(), true, false);
  }
  auto raster = metafile.Rasterize();
  EXPECT_EQ(raster->GetPixel(65, 35), clRed) << "inside the quarter from 12 to 3 o'clock";
  EXPECT_EQ(raster->GetPixel(35, 65), clWhite);
  EXPECT_EQ(raster->GetPixel(35, 35), clWhite);
  EXPECT_EQ(raster->GetPixel(50, 12), clRed) << "up to the arc";
}

TEST(EmfRecords, APictureRecordedInLogicalUnitsPlaysAsItWasDrawn) {
  TCairoDC direct(210, 130), played(210, 130);
  DrawOnAPageOf600(direct);
  TMetafile metafile;
  metafile.SetSize(210, 130);
  DrawOnAPageOf600(*metafile.NewCanvas());
  metafile.Play(played);
  TSurfaceScope surface(direct);
  // Shapes land on the same pixels; text, placed by its recorded advances,
  // may move its smoothed edges a little but darkens as much.
  const TRect text{108, 92, 190, 112};
  int shapesDiffering = 0, directInk = 0, playedInk = 0;
  for (int y = 0; y < 130; ++y)
    for (int x = 0; x < 210; ++x) {
      const TColor a = direct.GetPixel(x, y), b = played.GetPixel(x, y);
      if (x < text.Left || x >= text.Right || y < text.Top || y >= text.Bottom) {
        shapesDiffering += a != b;
      } else {
        directInk += 255 - GetGValue(a);
        playedInk += 255 - GetGValue(b);
      }
    }
  EXPECT_EQ(shapesDiffering, 0);
  EXPECT_GT(directInk, 60 * 255);
  EXPECT_NEAR(playedInk, directInk, directInk / 10);
  EXPECT_EQ(played.GetPixel(194, 18), clRed) << "the pixel at (1150, 50)";
  if (shapesDiffering || std::getenv("KUV_WRITE_PICTURES")) {
    direct.SavePng("logical-units-direct.png");
    played.SavePng("logical-units-played.png");
  }
}

// Shapes whose pen and brush change, return to an earlier state or change
// only in what the metafile does not keep (a clear brush's colour).
void DrawChangingStates(TDeviceContext& dc) {
  TDrawState& s = dc.State();
  const TPenState thin{clBlack, 1, TPenStyle::psSolid}, wide{RGB(0, 0, 255), 3, TPenStyle::psSolid, true};
  const struct {
    TPenState Pen;
    TBrushState Brush;
  } steps[] = {{thin, {clRed, false}},       {thin, {clRed, false}},   {thin, {RGB(0, 128, 0), false}},
               {thin, {clRed, false}},       {wide, {clRed, false}},   {thin, {clRed, false}},
               {thin, {clRed, true}},        {thin, {clWhite, true}},  {thin, {clRed, false}},
               {{clBlack, 2, TPenStyle::psSolid}, {clRed, false}}};
  int x = 0;
  for (const auto& step : steps) {
    s.Pen = step.Pen;
    s.Brush = step.Brush;
    dc.Rectangle({x, 1, x + 8, 9});
    x += 10;
  }
}

TEST(EmfRecords, EveryShapePlaysWithThePenAndBrushItWasDrawnWith) {
  TRecordingDC direct, played;
  DrawChangingStates(direct);
  TMetafile metafile;
  metafile.SetSize(100, 10);
  DrawChangingStates(*metafile.NewCanvas());
  metafile.Play(played);
  std::vector<std::string> shapes;
  for (const std::string& call : played.Calls())
    if (call.starts_with("Rectangle")) shapes.push_back(call);
  EXPECT_EQ(shapes, direct.Calls());
}

}  // namespace
}  // namespace kuv
