#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture_kinds.h"
#include "reports/rendering/pages/gm_resource_table.h"
#include "reports/rendering/pages/record_bytes_for_tests.h"

namespace kuv {
namespace {

using test::I32;
using test::U16;
using test::IntEntry;
using test::TextEntry;

TGmPen Pen(int32_t width, TColor color = clBlack, uint8_t style = TGmPen::psSolid) {
  TGmPen pen;
  pen.Width = width;
  pen.Color = color;
  pen.Style = style;
  pen.Mode = 4;
  return pen;
}

std::unique_ptr<TCairoDC> Pixels(TColor color) {
  auto pixels = std::make_unique<TCairoDC>(2, 2);
  pixels->State().Brush.Color = color;
  pixels->FillRect({0, 0, 2, 2});
  return pixels;
}

TEST(GmResources, NewResourcesHaveTheirDefaults) {
  TGmBrush brush;
  EXPECT_EQ(brush.Color, clWhite);
  EXPECT_EQ(brush.Style, TGmBrush::bsClear);
  TGmPen pen;
  EXPECT_EQ(pen.Width | pen.Color | pen.Style | pen.Mode, 0);
  TGmFont font;
  EXPECT_EQ(font.Size, 12);
  EXPECT_EQ(font.Charset, 1);
  EXPECT_EQ(font.Name, "");
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  font.Assign(TGmFont{});
  font.SetAngle(0);
  EXPECT_EQ(changes, 0);  // a font's Assign fires nothing, an unchanged angle neither
  font.SetAngle(90);
  EXPECT_EQ(changes, 1);
}

TEST(GmResources, PenRecordOfWidthFourIsWrittenAndReadByTheKeyTable) {
  const std::string record = I32(1) + I32(4) + IntEntry("CL", 0x0000FF) + IntEntry("SZ", 4) + IntEntry("ST", 0) +
                             IntEntry("PM", 4);
  TGmPenList pens;
  pens.AddOrFind(Pen(4, 0x0000FF));
  TMemoryStream out;
  pens.SaveToStream(out);
  EXPECT_EQ(out.ToString(), record);

  TMemoryStream in(record);
  TGmPenList read;
  read.AddOrFind(Pen(9));
  read.LoadFromStream(in);  // the pen list appends
  ASSERT_EQ(read.Count(), 2);
  EXPECT_TRUE(*read.Get(1) == Pen(4, 0x0000FF));
}

TEST(GmResources, FontRecordWritesStyleLettersAndReadsDefaults) {
  TGmFont font;
  font.Name = "Arial";
  font.Size = 9;
  font.Color = 0x112233;
  font.Style = TGmFont::fsBold | TGmFont::fsUnderline;
  TGmFontList fonts;
  fonts.AddOrFind(font);
  TMemoryStream out;
  fonts.SaveToStream(out);
  EXPECT_EQ(out.ToString(), I32(1) + I32(6) + IntEntry("CL", 0x112233) + TextEntry("ST", "b,u") +
                                test::DoubleEntry("FA", 0) + IntEntry("SZ", 9) + IntEntry("CS", 1) +
                                TextEntry("FN", "Arial"));

  TGmFont strikeOut;
  strikeOut.Style = TGmFont::fsStrikeOut;
  TGmValueList list;
  strikeOut.SaveToValueList(list);
  EXPECT_EQ(list.GetString("ST", "?"), "");

  TMemoryStream bare(I32(1) + I32(2) + TextEntry("ST", "i,b") + IntEntry("CS", 0));
  fonts.LoadFromStream(bare);  // the font list is emptied first
  ASSERT_EQ(fonts.Count(), 1);
  const TGmFont& read = *fonts.Get(0);
  EXPECT_EQ(read.Color, clWhite);
  EXPECT_EQ(read.Name, "Arial");
  EXPECT_EQ(read.Size, 10);
  EXPECT_EQ(read.Charset, 0);
  EXPECT_EQ(read.Style, TGmFont::fsBold | TGmFont::fsItalic);
}

TEST(GmResources, EqualResourcesAreSharedAndCounted) {
  TGmPenList pens;
  TGmPen* first = pens.AddOrFind(Pen(4));
  TGmPen* other = pens.AddOrFind(Pen(2));
  EXPECT_EQ(pens.AddOrFind(Pen(4)), first);
  EXPECT_EQ(pens.ReferenceCounts(), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(pens.IndexOf(Pen(2)), 1);
  EXPECT_EQ(pens.IndexOf(Pen(3)), -1);
  pens.Release(first);
  EXPECT_EQ(pens.Count(), 2);
  pens.Release(first);
  EXPECT_EQ(pens.Count(), 1);
  EXPECT_EQ(pens.IndexOf(Pen(2)), 0);
  EXPECT_EQ(pens.Get(0), other);
  EXPECT_EQ(pens.IndexOf(Pen(4)), -1);
  TGmPen fromCanvas;
  fromCanvas.Assign(TPenState{clBlack, 2, TPenStyle::psSolid});
  EXPECT_EQ(pens.IndexOf(fromCanvas), 0);  // width 2, black, solid, copy mode
  fromCanvas.Assign(TPenState{clBlack, 2, TPenStyle::psDashDot});
  EXPECT_EQ(fromCanvas.Style, TGmPen::psDashDot);
  TGmPen outside = Pen(2);
  pens.Release(&outside);  // not in the list: nothing
  EXPECT_EQ(pens.ReferenceCounts(), (std::vector<int32_t>{1}));
  EXPECT_EQ(pens.Get(-1), nullptr);
  try {
    pens.Get(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (1)");
  }
}

// A resource asked for again right after itself is counted where it stands,
// also once the resources before it have left the list; once it has left
// itself, an equal one is added anew.
TEST(GmResources, AResourceAskedForAgainIsCountedWhereItNowStands) {
  TGmPenList pens;
  TGmPen* first = pens.AddOrFind(Pen(4));
  TGmPen* second = pens.AddOrFind(Pen(2));
  EXPECT_EQ(pens.AddOrFind(Pen(2)), second);
  EXPECT_EQ(pens.ReferenceCounts(), (std::vector<int32_t>{1, 2}));
  pens.Release(first);
  EXPECT_EQ(pens.AddOrFind(Pen(2)), second);
  EXPECT_EQ(pens.ReferenceCounts(), (std::vector<int32_t>{3}));
  for (int i = 0; i < 3; ++i) pens.Release(second);
  EXPECT_EQ(pens.Count(), 0);
  const TGmPen* again = pens.AddOrFind(Pen(2));
  EXPECT_EQ(pens.Get(0), again);
  EXPECT_EQ(pens.ReferenceCounts(), (std::vector<int32_t>{1}));
}

TEST(GmResources, PictureListWritesKindsAndCountsEveryPictureRead) {
  TJpegImage jpeg;
  jpeg.SetPixels(Pixels(clRed));
  TBitmap bitmap;
  bitmap.SetPixels(Pixels(clGray));
  TGmResourceTable table;
  TGraphic* jpegCopy = table.Graphics.AddGraphic(jpeg);
  ASSERT_NE(jpegCopy, nullptr);
  EXPECT_NE(jpegCopy, &jpeg);
  table.Graphics.AddGraphic(bitmap);
  TMemoryStream out;
  table.Graphics.SaveToStream(out);
  std::string bytes = out.ToString();
  EXPECT_EQ(bytes.substr(0, 4), I32(2));
  EXPECT_EQ(bytes[4], 0);  // JPEG
  uint32_t jpegSize = 0;
  memcpy(&jpegSize, &bytes[5], 4);
  EXPECT_EQ(bytes.substr(9, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(bytes[9 + jpegSize], 2);  // bitmap
  EXPECT_EQ(bytes.substr(9 + jpegSize + 5, 2), "BM");

  // A picture of an unknown kind is skipped; each picture read has its own count.
  TMemoryStream in(I32(3) + bytes.substr(4) + "\x07" + I32(3) + "abc");
  TGmGraphicList read;
  read.LoadFromStream(in);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_STREQ(read.Get(0)->ClassName(), "TJpegImage");
  EXPECT_EQ(read.Get(1)->Width(), 2);
  EXPECT_EQ(read.ReferenceCounts(), (std::vector<int32_t>{1, 1}));
  read.Release(read.Get(0));
  EXPECT_STREQ(read.Get(0)->ClassName(), "TBitmap");
}

// A bitmap file of 2 x 1 pixels, 24 bits, written by hand: file header
// (14 bytes), DIB header (40), one row of blue and red padded to 8 bytes.
const std::string kTwoPixelBitmap = std::string("BM") + I32(62) + I32(0) + I32(54) + I32(40) + I32(2) + I32(1) +
                                    U16(1) + U16(24) + I32(0) + I32(8) + std::string(16, '\0') +
                                    std::string("\xFF\0\0\0\0\xFF\0\0", 8);

TEST(GmResources, BitmapsStayEncodedUntilDrawn) {
  const std::string record = I32(1) + std::string("\x02", 1) + I32(int32_t(kTwoPixelBitmap.size())) + kTwoPixelBitmap;
  TMemoryStream in(record);
  TGmGraphicList list;
  list.LoadFromStream(in);
  auto& bitmap = dynamic_cast<TBitmap&>(*list.Get(0));
  EXPECT_TRUE(bitmap.IsDormant());
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Height(), 1);
  TMemoryStream out;
  list.SaveToStream(out);
  EXPECT_EQ(out.ToString(), record);
  EXPECT_TRUE(bitmap.IsDormant());

  TCairoDC page(2, 1);
  bitmap.Draw(page, {0, 0, 2, 1});
  EXPECT_FALSE(bitmap.IsDormant());
  EXPECT_EQ(page.GetPixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(page.GetPixel(1, 0), RGB(255, 0, 0));

  // A bitmap added to the list is kept encoded too, and draws the same.
  TGmGraphicList added;
  auto& copy = dynamic_cast<TBitmap&>(*added.AddGraphic(bitmap));
  EXPECT_TRUE(copy.IsDormant());
  TCairoDC again(2, 1);
  copy.Draw(again, {0, 0, 2, 1});
  EXPECT_EQ(again.GetPixel(1, 0), RGB(255, 0, 0));

  // What decoding would refuse is refused when the record is read.
  std::string badBits = record;
  badBits[5 + 4 + 28] = 7;  // bits per pixel
  TMemoryStream bad(badBits);
  TGmGraphicList refused;
  try {
    refused.LoadFromStream(bad);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Bitmap image is not valid: 7 bits per pixel");
  }
  std::string shortRows = I32(1) + std::string("\x02", 1) + I32(int32_t(kTwoPixelBitmap.size() - 4)) +
                          kTwoPixelBitmap.substr(0, kTwoPixelBitmap.size() - 4);
  TMemoryStream truncated(shortRows);
  EXPECT_THROW(refused.LoadFromStream(truncated), Exception);
}

TEST(GmResources, PictureListSharesOnlyWhenComparingAndRefusesOtherClasses) {
  TBitmap bitmap;
  bitmap.SetPixels(Pixels(clGray));
  TGmGraphicList list;
  TGraphic* entry = list.AddGraphic(bitmap);
  EXPECT_NE(list.AddGraphic(*entry), entry);
  list.CompareGraphics = true;
  EXPECT_EQ(list.AddGraphic(*entry), entry);
  EXPECT_EQ(list.ReferenceCounts(), (std::vector<int32_t>{2, 1}));
  auto png = CreateGraphic("TPngImage");
  EXPECT_EQ(list.AddGraphic(*png), nullptr);
  EXPECT_EQ(list.Count(), 2);
}

// A metafile of one bar of the width, as a table's indicator cells draw them.
std::unique_ptr<TMetafile> Bar(int32_t width, int32_t height = 10) {
  auto bar = std::make_unique<TMetafile>();
  bar->SetSize(100, height);
  bar->NewCanvas()->Rectangle({0, 1, width, 9});
  return bar;
}

TEST(GmResources, EqualMetafilesAreKeptOnceAndCounted) {
  TGmGraphicList list;
  std::unique_ptr<TMetafile> bar = Bar(40);
  TGraphic* first = list.AddGraphic(*bar);
  EXPECT_NE(first, bar.get());
  EXPECT_EQ(list.AddGraphic(*Bar(40)), first);
  EXPECT_NE(list.AddGraphic(*Bar(41)), first);
  EXPECT_NE(list.AddGraphic(*Bar(40, 11)), first);
  EXPECT_EQ(list.ReferenceCounts(), (std::vector<int32_t>{2, 1, 1}));
  TMemoryStream out;
  list.SaveToStream(out);
  EXPECT_EQ(out.ToString().substr(0, 4), I32(3));

  // The shared entry leaves with its last reference; an equal one is then new.
  list.Release(first);
  EXPECT_EQ(list.Count(), 3);
  list.Release(first);
  EXPECT_EQ(list.Count(), 2);
  TGraphic* again = list.AddGraphic(*Bar(40));
  EXPECT_EQ(list.AddGraphic(*Bar(40)), again);
  EXPECT_EQ(list.ReferenceCounts(), (std::vector<int32_t>{1, 1, 2}));
  list.Clear();
  EXPECT_NE(list.AddGraphic(*Bar(40)), nullptr);
  EXPECT_EQ(list.ReferenceCounts(), (std::vector<int32_t>{1}));
}

// A metafile keeps the hash of its bytes: drawn on, resized or read again
// it is known by its new bytes, and a copy by the same ones.
TEST(GmResources, AMetafileIsKnownByItsBytesAsTheyAreNow) {
  auto twoBars = [] {
    std::unique_ptr<TMetafile> bars = Bar(40);
    bars->NewCanvas()->Rectangle({0, 1, 20, 9});
    return bars;
  };
  TGmGraphicList list;
  std::unique_ptr<TMetafile> bar = Bar(40);
  TGraphic* one = list.AddGraphic(*bar);
  bar->NewCanvas()->Rectangle({0, 1, 20, 9});
  TGraphic* drawnOn = list.AddGraphic(*bar);
  EXPECT_NE(drawnOn, one);
  EXPECT_EQ(list.AddGraphic(*twoBars()), drawnOn) << "drawn on: known by its new bytes";

  TMetafile copy;
  copy.Assign(*bar);
  EXPECT_EQ(list.AddGraphic(copy), drawnOn) << "a copy by the same bytes";

  auto resize = [](std::unique_ptr<TMetafile> picture) {
    picture->SetSize(100, 11);
    return picture;
  };
  std::unique_ptr<TMetafile> resized = Bar(40);
  list.AddGraphic(*resized);
  resized = resize(std::move(resized));
  EXPECT_EQ(list.AddGraphic(*resized), list.AddGraphic(*resize(Bar(40)))) << "resized";

  std::unique_ptr<TMetafile> read = Bar(41);
  list.AddGraphic(*read);
  TMemoryStream bytes(twoBars()->SavedBytes());
  read->LoadFromStream(bytes);
  EXPECT_EQ(list.AddGraphic(*read), drawnOn) << "read again";
}

TEST(GmResources, PictureAndMemoRecordsWithBadSizesAreRefused) {
  const std::string cases[] = {
      I32(1) + std::string("\x02", 1) + I32(1000),  // more bytes than the stream holds
      I32(1) + std::string("\x02", 1) + I32(-1),
      I32(1000000),  // more pictures than bytes
  };
  for (const std::string& bytes : cases) {
    TMemoryStream in(bytes);
    TGmGraphicList list;
    EXPECT_THROW(list.LoadFromStream(in), Exception);
  }
  TMemoryStream memos(I32(1) + I32(1) + I32(50) + "x");
  TGmCustomMemoList list;
  EXPECT_THROW(list.LoadFromStream(memos), Exception);
}

TEST(GmResources, MemosKeepTheirContentAndRichTextFlag) {
  TGmCustomMemoList memos;
  TGmRichEdit plain;
  plain.ClassName = "TMemo";
  plain.Content = "texto";
  TGmRichEdit* stored = memos.AddOrFind(plain);
  EXPECT_EQ(memos.AddOrFind(*stored), stored);
  EXPECT_EQ(memos.ReferenceCounts(), (std::vector<int32_t>{2}));
  EXPECT_FALSE(TGmCustomMemoList::IsRichText(plain));
  EXPECT_TRUE(TGmCustomMemoList::IsRichText(*stored));
  EXPECT_EQ(stored->MaxLength, 1000000);
  EXPECT_FALSE(stored->WordWrap);

  TMemoryStream out;
  memos.SaveToStream(out);
  EXPECT_EQ(out.ToString(), I32(1) + I32(1) + I32(5) + "texto");
  TMemoryStream in(I32(1) + I32(0) + I32(3) + "abc");
  memos.OnNeedRichEdit = [] {
    auto memo = std::make_unique<TGmRichEdit>();
    memo->ClassName = "TJvxRichEdit";
    memo->Width = 50;
    return memo;
  };
  memos.LoadFromStream(in);
  ASSERT_EQ(memos.Count(), 2);
  EXPECT_EQ(memos.Get(1)->Content, "abc");
  EXPECT_EQ(memos.Get(1)->ClassName, "TJvxRichEdit");
  EXPECT_EQ(memos.Get(1)->Width, 0);
}

TEST(GmResources, TableWritesBrushesFontsPensPicturesMemos) {
  TGmResourceTable table;
  TGmBrush brush;
  brush.Color = 5;
  table.Brushes.AddOrFind(brush);
  table.Pens.AddOrFind(Pen(1));
  TMemoryStream out;
  table.SaveToStream(out);
  const std::string brushRecord = I32(2) + IntEntry("CL", 5) + IntEntry("ST", 1);
  const std::string penRecord = I32(4) + IntEntry("CL", 0) + IntEntry("SZ", 1) + IntEntry("ST", 0) + IntEntry("PM", 4);
  EXPECT_EQ(out.ToString(), I32(1) + brushRecord + I32(0) + I32(1) + penRecord + I32(0) + I32(0));
  out.SetPosition(0);
  TGmResourceTable read;
  read.LoadFromStream(out);
  EXPECT_EQ(read.Brushes.Get(0)->Color, 5);
  EXPECT_EQ(read.Pens.Count(), 1);
  table.Clear();
  EXPECT_EQ(table.Brushes.Count() + table.Pens.Count(), 0);
}

TEST(GmResources, ApplyingMapsWidthsColoursAndAngles) {
  struct Case {
    int32_t Width, Ppi;
    uint8_t Style;
    int CanvasWidth;
    bool Geometric;
    TPenStyle CanvasStyle;
  } cases[] = {
      {4, 288, TGmPen::psSolid, 4, true, TPenStyle::psSolid},
      {1, 96, TGmPen::psSolid, 1, false, TPenStyle::psSolid},
      {1, 96, TGmPen::psDash, 0, true, TPenStyle::psDash},  // only a solid thin pen is cosmetic
      {2, 300, TGmPen::psDashDotDot, 2, true, TPenStyle::psDashDotDot},
      {4, 288, 9, 4, true, TPenStyle::psSolid},
  };
  for (const Case& c : cases) {
    TCanvas canvas;
    Pen(c.Width, clRed, c.Style).ApplyTo(canvas, c.Ppi);
    EXPECT_EQ(canvas.Pen.Width, c.CanvasWidth) << c.Width << "@" << c.Ppi;
    EXPECT_EQ(canvas.Pen.Geometric, c.Geometric) << c.Width << "@" << c.Ppi;
    EXPECT_EQ(canvas.Pen.Style, c.CanvasStyle);
    if (c.Geometric) {
      EXPECT_EQ(canvas.Pen.Cap, TPenCap::pcSquare);
      EXPECT_EQ(canvas.Pen.Join, TPenJoin::pjMiter);
    }
  }
  TCanvas canvas;
  Pen(4, clNone).ApplyTo(canvas, 96);
  EXPECT_EQ(canvas.Pen.Style, TPenStyle::psClear);
  TGmBrush brush;
  brush.Style = TGmBrush::bsSolid;
  brush.Color = clNone;
  brush.ApplyTo(canvas);
  EXPECT_EQ(canvas.Brush.Style, TBrushStyle::bsClear);
  TGmFont font;
  font.Name = "Arial";
  font.SetAngle(45.55L);
  font.Style = TGmFont::fsItalic;
  font.ApplyTo(canvas);
  EXPECT_EQ(canvas.Font.Escapement, 456);
  EXPECT_EQ(canvas.Font.Points, 12);
  EXPECT_TRUE(canvas.Font.Italic);
}

TEST(GmResources, BrushWithoutColourLeavesShapesEmpty) {
  TCairoDC dc(20, 20);
  TCanvas canvas(&dc);
  TGmBrush brush;
  brush.Style = TGmBrush::bsSolid;
  brush.Color = clNone;
  brush.ApplyTo(canvas);
  canvas.Rectangle(2, 2, 18, 18);
  EXPECT_EQ(dc.GetPixel(10, 10), clWhite);
  brush.Color = clRed;
  brush.ApplyTo(canvas);
  canvas.Rectangle(2, 2, 18, 18);
  EXPECT_EQ(dc.GetPixel(10, 10), clRed);
}

}  // namespace
}  // namespace kuv
