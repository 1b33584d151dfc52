/*
 * Checks how a rendered table turns rows of cells into objects on a preview page. A test opens a
 * table with BeginTable, starts a row, fills its cells, and has the row drawn by DrawRow, by the
 * next StartRow or by EndTable; then it reads back the page's objects in pixels, in drawing order.
 * A cell's settings therefore have to be in place before whichever call draws its row. One fixture
 * supplies the preview with its drill map, and a second one adds layout items and a locale for
 * cells filled from records.
 */
#include "reports/rendering/md_doc_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/png_image.h"
#include "reports/model/md_data_item_list.h"
#include "reports/rendering/md_preview_ex.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "reports/rendering/pages/gm_graphic_object.h"
#include "reports/rendering/pages/gm_page_raster.h"
#include "reports/rendering/pages/gm_poly_objects.h"

namespace kuv::Reports {
namespace {

// Set at namespace scope so that the fonts are pinned before a test runs: row heights, word widths
// and the reference picture depend on them.
const bool kDocTableFontsPinned = test::PinTestFonts();

// Page objects keep inches and the expectations are pixels at 96 to the inch, so 0.625 inch reads
// as 60. Rounding rather than truncating absorbs the small error of the conversion to inches and
// back.
int32_t Px(Extended inches) { return int32_t(std::lround(double(inches) * 96)); }

// The cast is to a reference: an object of another kind throws std::bad_cast and fails the test
// instead of giving wrong bounds.
TRect PixelBounds(TGmBaseObject& object) {
  const TGmExtRect& r = dynamic_cast<TGmBaseSolidShape&>(object).Bounds();
  return {Px(r.Left), Px(r.Top), Px(r.Right), Px(r.Bottom)};
}

std::vector<TPoint> PixelPoints(TGmBaseObject& object) {
  std::vector<TPoint> points;
  for (const TGmExtPoint& p : dynamic_cast<TGmPolyBaseObject&>(object).GetPoints(gmInches))
    points.push_back({Px(p.X), Px(p.Y)});
  return points;
}

// A bitmap of one solid colour. The tests look at its size and class, not at its content, and the
// caller owns it.
std::unique_ptr<TGraphic> Picture(int width, int height) {
  auto picture = std::make_unique<TBitmap>();
  auto pixels = std::make_unique<TCairoDC>(width, height);
  pixels->State().Brush.Color = RGB(200, 40, 40);
  pixels->FillRect({0, 0, width, height});
  picture->SetPixels(std::move(pixels));
  return picture;
}

// Styles belong to their containers; the test holds this one.
std::unique_ptr<TMDBorderTableStyle> Borders(bool outer, bool inner) {
  // The outer flag sets the four sides of the frame, the inner one the lines between rows and
  // columns. The table receives a plain pointer, so a test keeps the style in a local variable
  // until the table has ended.
  auto style = std::make_unique<TMDBorderTableStyle>();
  TMD3Bool o = outer ? vlTrue : vlFalse, i = inner ? vlTrue : vlFalse;
  style->SetBorderLeft(o);
  style->SetBorderTop(o);
  style->SetBorderRight(o);
  style->SetBorderBottom(o);
  style->SetBorderRows(i);
  style->SetBorderCols(i);
  return style;
}

class DocTable : public ::testing::Test {
 protected:
  DocTable() {
    preview.Clear();
    // Opened for writing up front because SetCellValue adds an entry to this map for the cells it
    // fills.
    preview.DrillMap().BeginWrite();
  }
  TGmPage& Page() { return preview.CurrentPageObject(); }
  TGmBaseObject& Object(int32_t i) { return Page().Object(i); }
  std::string TextOf(int32_t i) { return dynamic_cast<TGmBaseTextObject&>(Object(i)).Text(); }

  TMDPreviewEx preview;
};

TEST_F(DocTable, EmptyRowWithoutFixedHeightDrawsNothing) {
  // With neither a fixed height nor content the row measures 0: Y stays at 20, no object reaches
  // the page and EndTable has no height to report.
  TMDDocTable& table = preview.BeginTable(10, 20, nullptr, 3);
  table.StartRow(0);
  EXPECT_EQ(table.RowHeight(), 0);
  table.DrawRow();
  EXPECT_EQ(table.Y, 20);
  EXPECT_EQ(preview.EndTable(), 0);
  EXPECT_EQ(Page().ObjectCount(), 0);
}

TEST_F(DocTable, DrawsSpansAndInnerLinesLeftToRight) {
  auto borders = Borders(true, true);
  TMDDocTable& table = preview.BeginTable(10, 20, borders.get(), 3);
  // Stands in for column 2, which gets no width of its own. The edges are then 10, 10 + 50 = 60,
  // 60 + 60 = 120 and 120 + 40 = 160.
  table.DefaultWidth = 40;
  table.Column(0).Width = 50;
  table.Column(1).Width = 60;
  table.StartRow(30);
  for (int32_t i = 0; i < 3; ++i) table.SetCellText(i, std::string(1, char('A' + i)));
  table.Column(1).DrillNumber = 6;
  table.StartRow(30);  // draws the first row
  table.SetCellText(0, "AB");
  // The cell now runs from 10 to 120 and column 1 draws no box in this row.
  table.Column(0).Span = 2;
  table.SetCellText(2, "C");
  int32_t extra = preview.EndTable();

  // Three boxes for the first row, two for the second because of the span, and the frame last.
  ASSERT_EQ(Page().ObjectCount(), 6);
  const struct {
    TRect Bounds;
    uint8_t Sides;
    const char* Text;
  } boxes[] = {
      {{10, 20, 60, 50}, 0, "A"},
      {{60, 20, 120, 50}, TGmTextBoxObject::bsLeft, "B"},
      {{120, 20, 160, 50}, TGmTextBoxObject::bsLeft, "C"},
      {{10, 50, 120, 80}, TGmTextBoxObject::bsTop, "AB"},
      {{120, 50, 160, 80}, TGmTextBoxObject::bsLeft | TGmTextBoxObject::bsTop, "C"},
  };
  // Inner lines belong to the cell on their right or below: a box has a left side unless it is in
  // the first column, and a top side unless it is in the first row. The outer edges are left to
  // the frame.
  for (int32_t i = 0; i < 5; ++i) {
    auto& box = dynamic_cast<TGmTextBoxObject&>(Object(i));
    EXPECT_EQ(PixelBounds(box), boxes[i].Bounds) << i;
    EXPECT_EQ(box.BorderSides, boxes[i].Sides) << i;
    EXPECT_EQ(box.Text(), boxes[i].Text) << i;
    EXPECT_EQ(box.UserData, i == 1 ? 7 : 1) << "drill number + 1";
  }
  EXPECT_EQ(PixelPoints(Object(5)), (std::vector<TPoint>{{10, 80}, {10, 20}, {160, 20}, {160, 80}, {10, 80}}))
      << "the four sides of the frame joined into one polyline";
  EXPECT_FALSE(dynamic_cast<TGmVisibleObject&>(Object(5)).Selectable);
  EXPECT_EQ(extra, preview.Canvas().Pen.Width + 1);
}

TEST_F(DocTable, CellLinesBreakWhereASideIsMissing) {
  TMDDocTable& table = preview.BeginTable(0, 0, nullptr, 1);
  // Adjoining sides share a polyline. Without the top, the left side stands alone while right and
  // bottom join at their corner, which makes two objects; the second call adds the third.
  table.DrawCellLines({0, 0, 10, 20}, 1 | 4 | 8);  // left, right and bottom
  table.DrawCellLines({0, 0, 10, 20}, 2);
  ASSERT_EQ(Page().ObjectCount(), 3);
  EXPECT_EQ(PixelPoints(Object(0)), (std::vector<TPoint>{{0, 20}, {0, 0}}));
  EXPECT_EQ(PixelPoints(Object(1)), (std::vector<TPoint>{{10, 0}, {10, 20}, {0, 20}}));
  EXPECT_EQ(PixelPoints(Object(2)), (std::vector<TPoint>{{0, 0}, {10, 0}}));
  EXPECT_EQ(table.DrawFrame(), 0) << "nothing drawn by rows: no frame";
}

TEST_F(DocTable, KeepsLeadingBlanksAndDropsTrailingOnes) {
  TMDDocTable& table = preview.BeginTable(0, 0, nullptr, 1);
  table.DefaultWidth = 200;
  table.StartRow(0);
  table.SetCellText(0, "  recuado   ");
  EXPECT_EQ(table.Column(0).Text, "  recuado");
  EXPECT_GT(table.RowHeight(), 1);
  preview.EndTable();
  EXPECT_EQ(TextOf(0), "  recuado");
}

TEST_F(DocTable, CutRowContinuesFromTheFirstUndrawnCharacter) {
  const std::string text = "um dois tres quatro cinco";
  TMDDocTable& table = preview.BeginTable(0, 0, nullptr, 1);
  table.DefaultWidth = 40;
  table.StartRow(0);
  table.SetCellText(0, text);
  table.Column(0).WordWrap = true;
  // Measured after WordWrap is set, since the result wanted here is the width of the widest word
  // and not of the whole text.
  const int32_t width = table.NeededWidth(0);  // the widest word whole, about a word a line
  table.DefaultWidth = width;
  TGmCanvas& canvas = preview.Canvas();
  canvas.WordBreak = true;
  const double padding = double(canvas.TextBoxPadding.AsUnit(gmPixels));
  // The height of a one-line box less its padding above and below gives the height of a line
  // alone.
  const double line = double(canvas.TextBoxHeight("um", gmPixels, 40)) - 2 * padding;
  EXPECT_GT(table.RowHeight(), 3 * line) << "measured whole";
  // The extra half line shows that a line which fits only in part counts as undrawn.
  table.ForcedHeight = 2 * line + 2 * padding + line / 2;  // room for two lines
  table.DrawRow();
  // The box keeps the whole text and only its height is cut; TextStart tells where the rest
  // begins.
  EXPECT_EQ(TextOf(0), text);
  EXPECT_EQ(PixelBounds(Object(0)).Height(), std::lround(table.ForcedHeight));
  // TextStart counts from 1, so the first undrawn character is text[start - 1] and the one before
  // it text[start - 2].
  const int32_t start = table.Column(0).TextStart;
  const auto& cut = dynamic_cast<TGmTextBoxObject&>(Object(0));
  ASSERT_GT(start, 1);
  EXPECT_EQ(text[size_t(start) - 2], ' ') << "the cut falls between words";
  RasterizePage(Page(), 96);  // lays the box's lines out
  const std::string wrapped = cut.WrappedText();
  // The inner find gives the end of the first line; searching on from 2 characters later, past
  // that break, gives the end of the second.
  size_t secondBreak = wrapped.find("\r\n", wrapped.find("\r\n") + 2);
  ASSERT_NE(secondBreak, std::string::npos);
  std::string drawn = wrapped.substr(0, secondBreak);
  for (size_t at; (at = drawn.find("\r\n")) != std::string::npos;) drawn.erase(at, 2);  // lines keep their blank
  EXPECT_EQ(drawn, text.substr(0, size_t(start) - 1)) << "the two lines that fitted";

  preview.EndTable();
  preview.NewPage();
  // The same text at the same width, started at the saved position: the box on the new page holds
  // only the remainder.
  TMDDocTable& next = preview.BeginTable(0, 0, nullptr, 1);
  next.DefaultWidth = width;
  next.StartRow(0);
  next.SetCellText(0, text);
  next.Column(0).WordWrap = true;
  next.Column(0).TextStart = start;
  preview.EndTable();
  EXPECT_EQ(TextOf(0), text.substr(size_t(start) - 1)) << "the first undrawn character on";
}

TEST_F(DocTable, PictureShrinksToTheCellThenToTheRow) {
  TMDDocTable& table = preview.BeginTable(5, 5, nullptr, 1);
  table.DefaultWidth = 40;
  table.StartRow(0);
  table.SetCellPicture(0, Picture(100, 50));
  EXPECT_EQ(table.RowHeight(), 21) << "40 / 100 x 50, and 1";
  // A fixed height of 10 shrinks the 40 x 20 picture again, to 20 x 10. The row starts at 5 + 21 =
  // 26, below the first one.
  table.StartRow(10);
  table.SetCellPicture(0, Picture(100, 50));
  preview.EndTable();
  ASSERT_EQ(Page().ObjectCount(), 2);
  EXPECT_EQ(PixelBounds(Object(0)), (TRect{5, 5, 45, 25})) << "the cell's width";
  EXPECT_EQ(PixelBounds(Object(1)), (TRect{5, 26, 25, 36})) << "then the row's height";
  // Only the bounds shrink; the graphic placed on the page keeps its own 100 pixels of width.
  EXPECT_EQ(dynamic_cast<TGmGraphicObject&>(Object(1)).Graphic()->Width(), 100);
}

class DocTableValues : public DocTable {
 protected:
  // The list keeps the item, so the reference can still be used after further items are added, as
  // the photo's is below.
  TMDLayoutItem& Item(const std::string& field, const std::string& format = "") {
    TMDLayoutItem& item = *items_.AddNewLayoutItem();
    item.ResultFieldName = field;
    item.SetDisplayFormat(format);
    return item;
  }
  static std::string Png() {
    TPngImage png;
    auto pixels = std::make_unique<TCairoDC>(8, 4);
    png.SetPixels(std::move(pixels));
    TMemoryStream out;
    png.SaveToStream(out);
    return out.ToString();
  }

  // Gives the decimal comma that the expected texts have.
  TDisplayLocaleScope locale_{"pt_BR"};
  TMDLayoutList items_;
};

TEST_F(DocTableValues, FormatsValuesAndRecordsTheirDrillEntry) {
  auto view = Testing::MakeView(Testing::MakeRecordset(
      {{"REGIAO", 'A', 20, 0}, {"VALOR", 'N', 12, 2}, {"FOTO", 'I', 0, 0}},
      {{Variant("00000000001Sul"), Variant(1234.5), Variant(Png())}, {Variant("x"), Variant(7.0), Variant("lixo")}}));
  TMDDocTable& table = preview.BeginTable(0, 0, nullptr, 4);
  table.StartRow(20);
  TMDLayoutItem& region = Item("REGIAO");
  TExprInfo prefixed;
  // Marks the field's values as carrying an ordering prefix; here the 11 digits before "Sul" are
  // cut off.
  prefixed.HasOrdering = true;
  region.SetExprInfo(prefixed);
  region.SetWordWrap(true);
  table.SetCellValue(0, region, *view);
  table.SetCellValue(1, Item("VALOR", "0.00"), *view);
  TMDLayoutItem& photo = Item("FOTO");
  TExprInfo image;
  image.DisplayFormat = "Image";
  photo.SetExprInfo(image);
  // These two become the width and height of the metafile, whatever the size of the stored
  // picture, which is 8 x 4.
  photo.Position[2] = 30;
  photo.Position[3] = 15;
  table.SetCellValue(2, photo, *view);
  table.SetCellValue(3, Item("NAO_HA"), *view);

  EXPECT_EQ(table.Column(0).Text, "Sul") << "the ordering prefix is dropped";
  EXPECT_TRUE(table.Column(0).WordWrap);
  EXPECT_EQ(table.Column(1).Text, "1234,50");
  auto* metafile = dynamic_cast<TMetafile*>(table.Column(2).Picture.get());
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(metafile->Width(), 30);
  EXPECT_EQ(metafile->Height(), 15);
  EXPECT_EQ(table.Column(3).Text, kCellErrorText);
  // Entries are numbered from 0 in the order the cells are filled: region 0, value 1, photo 2. The
  // unknown field shows the error text and adds none.
  ASSERT_EQ(preview.DrillMap().Count(), 3) << "no entry for the failed cell";
  EXPECT_EQ(table.Column(1).DrillNumber, 1);
  EXPECT_EQ(preview.DrillMap().Entry(1).FieldNumber, view->FieldByName("VALOR").FieldNo());
  EXPECT_EQ(preview.DrillMap().Entry(1).Position[0], 1) << "the record number";

  view->Next();
  table.StartRow(20);
  table.SetCellValue(1, Item("VALOR", "0.##"), *view);
  table.SetCellValue(2, photo, *view);
  EXPECT_EQ(table.Column(1).Text, "7");
  EXPECT_EQ(table.Column(2).Text, kCellErrorText) << "content that is no picture";
  // Entry 3 is the first one made after moving on, so it carries record number 2.
  EXPECT_EQ(preview.DrillMap().Entry(3).Position[0], 2);

  view->First();
  table.StartRow(20);
  table.SetCellValue(1, Item("VALOR"), *view);
  EXPECT_EQ(table.Column(1).Text, "1234,5") << "without a format: the shortest form, with the reader's comma";
}

// Borders, spans, alignments, colours and fonts, rasterised.
TEST_F(DocTable, ReferencePicture) {
  auto borders = Borders(true, true);
  TMDDocTable& table = preview.BeginTable(20, 20, borders.get(), 3);
  table.Column(0).Width = 120;
  table.Column(1).Width = 90;
  table.Column(2).Width = 90;
  const struct {
    const char* Texts[3];
    int32_t Span;
  } rows[] = {
      {{"Regi\xE3o", "Quantidade", "Valor"}, 1},
      {{"Sul", "12", "1.234,50"}, 1},
      {{"Norte e Nordeste, com um nome longo", "7", "890,00"}, 1},
      {{"Total geral", "", "2.124,50"}, 2},
  };
  for (size_t r = 0; r < std::size(rows); ++r) {
    // Each StartRow draws the row before it and the height comes from the content, so the long
    // wrapped name makes its row taller. Alignment, font, colour and span are set again for each
    // row.
    table.StartRow(0);
    for (int32_t c = 0; c < 3; ++c) {
      table.SetCellText(c, rows[r].Texts[c]);
      TMDDocTableColumn& cell = table.Column(c);
      cell.Alignment = c == 0 ? caLeft : caRight;
      cell.WordWrap = true;
      cell.Font.Bold = r == 0 || r == 3;
      cell.Color = r == 0 ? RGB(210, 225, 245) : clWhite;
    }
    // The total's caption spreads over the second column, whose text is empty in that row.
    table.Column(0).Span = rows[r].Span;
    if (r == 0) table.Column(1).Alignment = caCenter;
  }
  preview.EndTable();
  auto page = RasterizePage(Page(), 96);
  TCairoDC actual(360, 180);
  actual.CopyRect(*page, {0, 0, 360, 180}, {0, 0});
  test::ExpectReferencePicture(actual, "doc-table");
}

// A checkpoint keeps a copy of the open table: the copy has every cell's
// settings and pictures, and later changes to the table leave it as it was.
TEST_F(DocTable, ACloneKeepsTheCellsAndPicturesItWasMadeWith) {
  TMDDocTable& table = preview.BeginTable(10, 20, nullptr, 2);
  table.StartRow(0);
  table.SetCellText(0, "texto");
  table.Column(0).Width = 40;
  table.Column(0).Alignment = caRight;
  table.Column(0).Span = 2;
  table.Column(0).WordWrap = true;
  table.Column(0).TextStart = 3;
  table.Column(0).Color = clRed;
  table.SetCellPicture(1, Picture(4, 2));
  // Copied while the row is still pending, so the copy has to carry the undrawn cells and
  // RowPending as well.
  std::unique_ptr<TMDDocTable> copy = table.Clone();

  table.Column(0).Text = "outro";
  // Replaces the original's picture; the copy still finding one 4 wide shows that it holds a
  // picture of its own.
  table.SetCellPicture(1, Picture(8, 8));
  const TMDDocTableColumn& cell = copy->Column(0);
  EXPECT_EQ(cell.Text, "texto");
  EXPECT_EQ(cell.Width, 40);
  EXPECT_EQ(cell.Alignment, caRight);
  EXPECT_EQ(cell.Span, 2);
  EXPECT_EQ(cell.TextStart, 3);
  EXPECT_TRUE(cell.WordWrap);
  EXPECT_EQ(cell.Color, clRed);
  EXPECT_EQ(copy->Y, table.Y);
  EXPECT_TRUE(copy->RowPending);
  ASSERT_NE(copy->Column(1).Picture, nullptr);
  EXPECT_EQ(copy->Column(1).Picture->Width(), 4);
  EXPECT_STREQ(copy->Column(1).Picture->ClassName(), "TBitmap");
  // Drops the row still pending, as this test neither draws it nor ends the table.
  table.CancelRow();
}

}  // namespace
}  // namespace kuv::Reports
