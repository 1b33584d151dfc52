/*
 * Draws pages through the preview's canvas, writes them with TPreviewHTML and checks the HTML text
 * that comes out. The fixture builds the same two pages before each test; one test compares the
 * whole document, the others search theirs for fragments. Pages measure 8 by 10 inches and come
 * out at 96 pixels to the inch, so a page is 768 wide and 960 high, and the expected positions
 * follow from that.
 */
#include "reports/rendering/html/html_preview.h"

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "reports/rendering/pages/gm_preview.h"

namespace kuv::Reports {
namespace {

// Called for its side effect: the initializer runs before the tests do, so the fonts are pinned by
// the time a page is drawn.
const bool kHtmlFontsPinned = test::PinTestFonts();

std::string Html(TGmPreview& preview) {
  TMemoryStream out;
  TPreviewHTML(preview).SaveToStream(out);
  return out.ToString();
}

// A hand-built page list: a text, a line, a bordered text box, a rectangle
// drawn as a polyline, a two-point polyline (left out),
// and a second page that names its number and the page count.
class HtmlPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    preview_.SetCustomPageSize(gmInches, 8, 10);
    TGmCanvas& canvas = preview_.Canvas();
    canvas.Font.Name = "Arial";
    canvas.Font.Points = 10;
    canvas.Font.Color = clBlack;
    // The literal is split before "es" because a hex escape takes in each hex digit after it, and
    // the "e" would become part of \xF5.
    canvas.TextOut("Relat\xF3rio de a\xE7\xF5" "es", gmPixels, 48, 24);
    canvas.Line(gmPixels, 48, 60, 720, 60);
    canvas.Font.Bold = true;
    canvas.Font.Color = RGB(0xC0, 0, 0);
    canvas.Brush = {RGB(0xEE, 0xEE, 0xEE), TBrushStyle::bsSolid};
    int32_t last = 0;
    // The edges 2 | 8 come out as a top and a bottom border, and the corners 480,96 and 720,120 as
    // a width of 240 and a height of 24. The angle brackets in the text check the escaping.
    canvas.TextBoxEx("Total <S\xE3o Paulo>", 1, last, gmPixels, 2 | 8, 0, 0, 480, 96, 720, 120);
    // The count is of segments, one less than the points: five points make four sides.
    canvas.Polyline({{48, 240}, {48, 144}, {336, 144}, {336, 240}, {48, 240}}, 4, gmPixels);
    canvas.Polyline({{0, 0}, {10, 10}}, 1, gmPixels);
    preview_.NewPage();
    // The font settings carry over to the new page, so bold and red are undone here.
    canvas.Font.Bold = false;
    canvas.Font.Color = clBlack;
    canvas.TextOut("P\xE1gina {PAGE} de {NUMPAGES} ({NUMPAGES})", gmPixels, 48, 900);
  }
  TGmPreview preview_;
};

TEST_F(HtmlPreview, TheHandBuiltPagesGiveTheDocumentByteForByte) {
  const std::string text =
      "<Div style=\"position: absolute;  z-index: 1;  left: 48.000000000000000px;  top: 24.000000000000000px; "
      " overflow:auto; font: normal normal normal 10pt  Arial;text-align: left; padding-left: 3px;\">"
      "Relat&oacute;rio de a&ccedil;&otilde;es</Div>";
  // The line's empty Div shows 8pt Tahoma, not the canvas's 10pt Arial. Its width is 720 - 48 =
  // 672.
  const std::string line =
      "<Div style=\"position: absolute; border-top:solid 1px #000000; z-index: 1;  left: 48.000000000000000px; "
      " top: 60.000000000000000px;  width: 672.000000000000000px;  overflow:auto; "
      "font: normal normal normal 8pt  Tahoma;text-align: left; padding-left: 3px;\"></Div>";
  const std::string box =
      "<Div style=\"position: absolute; border-top:solid 1px #000000;border-bottom:solid 1px #000000; z-index: 1; "
      " left: 480.000000000000000px;  top: 96.000000000000000px;  height: 24.000000000000000px; "
      " width: 240.000000000000000px;  overflow:hidden;  background-color: #EEEEEE; "
      "font: normal normal bold 10pt  Arial; color: #C00000; text-align: right;\">Total &lt;S&atilde;o Paulo&gt;</Div>";
  const std::string rectangle =
      "<Div style=\"position: absolute; border-top:solid 1px #000000;border-right:solid 1px #000000;"
      "border-bottom:solid 1px #000000;border-left:solid 1px #000000; z-index: 1;  left: 48.000000000000000px; "
      " top: 144.000000000000000px;  height: 96.000000000000000px;  width: 288.000000000000000px;  overflow:auto; "
      "font: normal normal normal 8pt  Tahoma;text-align: left; padding-left: 3px;\"></Div>";
  const std::string pageCount =
      "<Div style=\"position: absolute;  z-index: 1;  left: 48.000000000000000px;  top: 900.000000000000000px; "
      " overflow:auto; font: normal normal normal 10pt  Arial;text-align: left; padding-left: 3px;\">"
      "P&aacute;gina 2 de 2 (2)</Div>";
  // Lines end in CR LF. The second page's top is 965, the first page's 5 plus its height of 960.
  const std::string expected =
      "<Html>\r\n<head>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n</head>\r\n  <body>\r\n"
      "<div style=\"position: relative; top: 5.000000000000000px; width: 768.000000000000000px;\">\r\n" +
      text + "\r\n" + line + "\r\n" + box + "\r\n" + rectangle + "\r\n</Div>\r\n" +
      "<div style=\"position: relative; top: 965.000000000000000px; width: 768.000000000000000px;\">\r\n" +
      pageCount + "\r\n</Div>\r\n  </body>\r\n</Html>\r\n";
  EXPECT_EQ(Html(preview_), expected);
}

// The lines of a picture cell (left and top joined into one polyline) are
// two sides, as a text box beside it draws them, not a closed rectangle.
TEST_F(HtmlPreview, AnOpenPolylineDrawsEachSideAsABorderOfItsOwn) {
  // A preview of its own: the fixture's rectangle has a right border and would fail the last
  // check.
  TGmPreview preview;
  preview.SetCustomPageSize(gmInches, 8, 10);
  preview.Canvas().Polyline({{48, 240}, {48, 144}, {336, 144}}, 2, gmPixels);
  const std::string html = Html(preview);
  // The side is drawn upwards, from 240 to 144, yet its Div starts at the upper end with a height
  // of 96.
  const std::string left =
      "<Div style=\"position: absolute; border-left:solid 1px #000000; z-index: 1;  left: 48.000000000000000px; "
      " top: 144.000000000000000px;  height: 96.000000000000000px;  overflow:auto;";
  const std::string top =
      "<Div style=\"position: absolute; border-top:solid 1px #000000; z-index: 1;  left: 48.000000000000000px; "
      " top: 144.000000000000000px;  width: 288.000000000000000px;  overflow:auto;";
  EXPECT_NE(html.find(left), std::string::npos) << html;
  EXPECT_NE(html.find(top), std::string::npos) << html;
  EXPECT_EQ(html.find("border-right"), std::string::npos) << html;
}

TEST_F(HtmlPreview, ALandscapePageKeepsItsWidth) {
  // Pages count from 1. Turned, the second page is 10 inches or 960 pixels wide; its top stays at
  // 965 because the first page is still upright.
  preview_.Page(2).SetOrientation(TGmOrientation::gmLandscape);
  const std::string html = Html(preview_);
  EXPECT_NE(html.find("top: 965.000000000000000px; width: 960.000000000000000px;"), std::string::npos) << html;
}

}  // namespace
}  // namespace kuv::Reports
