/*
 * Draws through the canvas that a page list hands out and checks the page objects and shared
 * resources that come of it. The fixture gives each test a list with one page; a test then sets
 * canvas state, draws, and reads the result from LastObject or from the page. Results are cast by
 * reference, so an object of another type throws and fails the test. Canvas state lasts from call
 * to call within a test, which is why the looped cases set it anew.
 */
#include <gtest/gtest.h>

#include <functional>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/bitmap.h"
#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_graphic_object.h"
#include "reports/rendering/pages/gm_poly_objects.h"

namespace kuv {
namespace {

// The call runs while the globals are initialised, before a test body measures text; the constant
// only gives it a place to run.
const bool kCanvasFontsPinned = test::PinTestFonts();

class GmCanvas : public ::testing::Test {
 protected:
  // The drawing calls need a current page to add to, as the last test shows.
  GmCanvas() { list_.NewPage(); }
  TGmCanvas& Canvas() { return list_.Canvas(); }
  TGmPageList list_;
};

TEST_F(GmCanvas, StartsWithItsDefaults) {
  EXPECT_EQ(Canvas().Brush.Style, TBrushStyle::bsClear);
  EXPECT_EQ(Canvas().Font.Name, "Arial");
  EXPECT_EQ(Canvas().Font.Points, 10);
  EXPECT_EQ(Canvas().CoordsRelativeTo, gmFromPage);
  EXPECT_EQ(Canvas().DefaultMeasurement, gmMillimeters);
  EXPECT_NEAR(double(Canvas().TextBoxPadding.AsUnit(gmMillimeters)), 1, 1e-12);
  EXPECT_TRUE(Canvas().WordBreak);
  EXPECT_EQ(Canvas().CopyMode, 0xCC0020);
}

TEST_F(GmCanvas, EqualToolsShareOneResourceEach) {
  Canvas().TextOut("um", gmMillimeters, 10, 10);
  Canvas().TextOut("dois", gmMillimeters, 10, 20);
  // One entry means one shared font, and its value 2 means one reference for each of the two
  // texts.
  EXPECT_EQ(list_.Resources.Fonts.ReferenceCounts(), std::vector<int32_t>{2});
  EXPECT_EQ(list_.Resources.Brushes.ReferenceCounts(), std::vector<int32_t>{2});
  EXPECT_EQ(list_.Resources.Pens.ReferenceCounts(), std::vector<int32_t>{2});
  // Pages count from 1 and objects from 0, so this is the second text on the first page.
  EXPECT_EQ(Canvas().LastObject, &list_.Page(1).Object(1));
}

TEST_F(GmCanvas, AngleHoldsOnlyForItsText) {
  TGmExtRect clip{0, 0, 1, 1};
  Canvas().TextOutEx(&clip, "inclinado", gmInches, 45, 1, 1);
  auto& turned = dynamic_cast<TGmTextObject&>(*Canvas().LastObject);
  EXPECT_EQ(turned.Font()->Angle, 45);
  EXPECT_EQ(turned.ClipRect(), clip);
  // No angle is given here, so a pending 45 left over from the call before would show up in this
  // font.
  Canvas().TextOut("reto", gmInches, 1, 2);
  auto& straight = dynamic_cast<TGmTextObject&>(*Canvas().LastObject);
  EXPECT_EQ(straight.Font()->Angle, 0);
  EXPECT_TRUE(straight.ClipRect().Degenerate());
  // The angle takes part in font equality, so 45 and 0 degrees make two resources although all
  // else is equal.
  EXPECT_EQ(list_.Resources.Fonts.Count(), 2);
}

TEST_F(GmCanvas, TextExtentGivesHeightFirstAndWidthSecond) {
  TGmValueSize& size = Canvas().TextExtent("Largura do texto");
  // Both values are copied out before the calls below, as TextSize holds only the last
  // measurement.
  Extended height = size.X.AsInches(), width = size.Y.AsInches();
  EXPECT_GT(width, 3 * height);
  EXPECT_GT(height, 0.1L);
  // The height of a single line comes from the font, so a different text gives the same value.
  EXPECT_EQ(Canvas().TextHeight("x"), height);
  EXPECT_EQ(Canvas().TextWidth("Largura do texto"), width);
  EXPECT_EQ(width * 600, std::nearbyint(width * 600)) << "measured at 600 pixels per inch";
}

TEST_F(GmCanvas, TextBoxWithoutBottomTakesItsWrappedHeight) {
  const std::string text = "Um texto comprido que ocupa mais de uma linha na caixa estreita";
  Canvas().TextBox(text, gmInches, 1, 1, 2.5L, 0);
  auto& grown = dynamic_cast<TGmTextBoxObject&>(*Canvas().LastObject);
  // The width 1.5 is 2.5 - 1, the width of the box drawn above, and both calls take their padding
  // from TextBoxPadding.
  Extended wrapped = Canvas().TextBoxHeight(text, gmInches, 1.5L);
  EXPECT_EQ(grown.Bottom(gmInches), 1 + wrapped);
  EXPECT_EQ(grown.TextHeight, wrapped);
  EXPECT_GT(wrapped, 2 * Canvas().TextHeight(text)) << "wrapped over several lines";
  EXPECT_EQ(grown.BorderSides, TGmTextBoxObject::bsAll);
  Canvas().TextBox(text, gmInches, 1, 1, 2.5L, 1.5L);
  EXPECT_EQ(dynamic_cast<TGmTextBoxObject&>(*Canvas().LastObject).Bottom(gmInches), 1.5L);
  int32_t lastIndex = 0;
  // The box is only 1.2 - 1 = 0.2 inches high, too low for the several lines the text needs, so
  // lastIndex must stop inside the text.
  Canvas().TextBoxEx(text, 2, lastIndex, gmInches, 0, 0, 0, 1, 1, 2.5L, 1.2L);
  EXPECT_GT(lastIndex, 0);
  EXPECT_LT(lastIndex, int32_t(text.size())) << "only part of the text fits";
}

// A kept wrap serves only the same text, font, width and word breaking: any
// other answers as a fresh measure does.
TEST_F(GmCanvas, KeptWrapServesOnlyTheSameTextFontWidthAndWordBreak) {
  const std::string text = "Um texto comprido que ocupa mais de uma linha na caixa estreita";
  struct Case {
    const char* Name;
    // Changes one input of the wrap after the layout has been filled; the text and the width are
    // passed by reference for that.
    std::function<void(TGmCanvas&, std::string&, Extended&)> Change;
  } cases[] = {
      {"the same", [](TGmCanvas&, std::string&, Extended&) {}},
      {"larger font", [](TGmCanvas& c, std::string&, Extended&) { c.Font.Points = 16; }},
      {"bold font", [](TGmCanvas& c, std::string&, Extended&) { c.Font.Bold = true; }},
      {"other face", [](TGmCanvas& c, std::string&, Extended&) { c.Font.Name = "Courier New"; }},
      {"wider", [](TGmCanvas&, std::string&, Extended& width) { width = 3; }},
      {"no word break", [](TGmCanvas& c, std::string&, Extended&) { c.WordBreak = false; }},
      {"other text", [](TGmCanvas&, std::string& t, Extended&) { t = "Outro texto, curto"; }},
  };
  for (const Case& c : cases) {
    TGmCanvas& canvas = Canvas();
    // The cases share one canvas, so the font and word break that an earlier case changed are put
    // back first.
    canvas.Font = ArialFont(10);
    canvas.WordBreak = true;
    TGmTextBoxLayout layout;
    canvas.TextBoxHeight(text, gmInches, 1.5L, &layout);
    std::string asked = text;
    Extended width = 1.5L;
    c.Change(canvas, asked, width);
    // Measured without a layout, this is the value that both calls using the kept wrap must match.
    Extended fresh = canvas.TextBoxHeight(asked, gmInches, width);
    EXPECT_EQ(canvas.TextBoxHeight(asked, gmInches, width, &layout), fresh) << c.Name;
    int32_t lastIndex = 0;
    // The bottom 0 lets the box take its wrapped height. The right side 1 + width and the padding
    // in inches repeat the measured box, so the drawing asks for the same wrap width.
    canvas.TextBoxEx(asked, 0, lastIndex, gmInches, 0, 0, canvas.TextBoxPadding.AsInches(), 1, 1, 1 + width, 0,
                     &layout);
    EXPECT_EQ(dynamic_cast<TGmTextBoxObject&>(*canvas.LastObject).TextHeight, fresh) << c.Name;
  }
}

TEST_F(GmCanvas, TextBoxFromTheMarginsMovesAsAWhole) {
  // Margins are set in inches: 10 / 25.4 is 10 mm at the left and at the top.
  list_.Margins.SetFromRect({10 / 25.4L, 10 / 25.4L, 0, 0});
  Canvas().CoordsRelativeTo = gmFromUserMargins;
  Canvas().TextBox("caixa", gmMillimeters, 0, 0, 60, 9);
  auto& box = dynamic_cast<TGmTextBoxObject&>(*Canvas().LastObject);
  // Both corners move by the margins: 0 to 60 becomes 10 to 70, and the bottom 9 becomes 19. The
  // size stays 60 by 9.
  EXPECT_NEAR(double(box.Left(gmMillimeters)), 10, 1e-9);
  EXPECT_NEAR(double(box.Right(gmMillimeters)), 70, 1e-9);
  EXPECT_NEAR(double(box.Bottom(gmMillimeters)), 19, 1e-9);
}

TEST_F(GmCanvas, LinesPolylinesAndPictures) {
  Canvas().MoveTo(gmInches, 0, 0);
  Canvas().LineTo(gmInches, 1, 1);
  Canvas().LineTo(gmInches, 2, 0);
  // MoveTo adds no object, so the first LineTo made object 0.
  auto& first = dynamic_cast<TGmLineObject&>(list_.Page(1).Object(0));
  auto& second = dynamic_cast<TGmLineObject&>(list_.Page(1).Object(1));
  EXPECT_EQ(first.Bounds(), (TGmExtRect{0, 0, 1, 1}));
  // LineTo leaves the pen at its end, so this line starts at (1, 1). The bounds keep the drawing
  // direction, with a top of 1 above a bottom of 0 in value.
  EXPECT_EQ(second.Bounds(), (TGmExtRect{1, 1, 2, 0}));
  // The second argument is the last index, not a count: 1 takes points 0 and 1 and leaves the
  // third out.
  Canvas().Polyline({{0, 0}, {1, 1}, {2, 2}}, 1, gmInches);
  EXPECT_EQ(dynamic_cast<TGmPolylineObject&>(*Canvas().LastObject).GetPoints(gmInches).size(), 2u);
  TBitmap bitmap;
  bitmap.SetPixels(std::make_unique<TCairoDC>(4, 4));
  Canvas().CopyMode = 0x660046;
  // StretchDraw passes DefaultMeasurement on, so these numbers are millimetres.
  Canvas().StretchDraw(bitmap, 10, 10, 20, 20);
  auto& picture = dynamic_cast<TGmGraphicObject&>(*Canvas().LastObject);
  EXPECT_EQ(picture.CopyMode, 0x660046);
  EXPECT_NEAR(double(picture.Right(gmMillimeters)), 20, 1e-9);
  EXPECT_EQ(list_.Resources.Graphics.Count(), 1);
}

TEST_F(GmCanvas, DrawingWithoutAPageRaises) {
  TGmPageList empty;
  empty.Clear(true);
  // With no page to take the object, the call has to raise and not drop the text silently.
  EXPECT_THROW(empty.Canvas().TextOut("x", gmInches, 0, 0), Exception);
}

}  // namespace
}  // namespace kuv
