/*
 * Exercises the preview as a whole control: its starting state, zoom limits, scrolling, mouse
 * coordinates, page events, margin text and painting. Each test builds its own preview, so no
 * state passes between them, and expected pixels are worked out from 96 pixels per inch, the zoom
 * and the gutter of 30. Keys call the scrolling method directly, whereas wheel and mouse input go
 * through the control's message and input handling.
 */
#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/cursor_shapes.h"
#include "platform/controls/input_events.h"
#include "platform/controls/messages.h"
#include "reports/rendering/pages/gm_preview.h"

namespace kuv {
namespace {

// Initialised at namespace scope, so the fonts are pinned before a test measures or paints text.
const bool kPreviewFontsPinned = test::PinTestFonts();

TEST(GmPreview, StartsWithOnePageAndItsDecorations) {
  TGmPreview preview;
  EXPECT_EQ(preview.Width(), 240);
  EXPECT_EQ(preview.Height(), 300);
  EXPECT_EQ(preview.PageCount(), 1);
  EXPECT_EQ(preview.CurrentPage(), 1);
  // Compares addresses: the image must show the list's own page, not an equal one.
  EXPECT_EQ(preview.PaperImage().Page(), &preview.Page(1));
  EXPECT_EQ(preview.Zoom(), 20);
  EXPECT_EQ(preview.PaperImage().Gutter, (TRect{30, 30, 30, 30}));
  EXPECT_EQ(preview.Shadow.Color(), clBlack);
  EXPECT_EQ(preview.Shadow.Width(), 3);
  EXPECT_TRUE(preview.Shadow.Visible());
  EXPECT_EQ(preview.PageGrid.GridStyle(), TGmGridStyle::gmNoGrid);
  EXPECT_EQ(preview.PageGrid.GridPen().Color, clSilver);
  EXPECT_NEAR(double(preview.PageGrid.Spacing.AsUnit(gmMillimeters)), 10, 1e-12);
  EXPECT_EQ(preview.About(), "TGmPreview v2.96.6");
  for (TCursor cursor : {crZoomIn, crZoomOut}) ASSERT_NE(ScreenCursorShape(cursor), nullptr);
  EXPECT_EQ(ScreenCursorShape(crZoomIn)->Name, "ZoomIn");
  EXPECT_NE(ScreenCursorShape(crZoomIn)->Rows, ScreenCursorShape(crZoomOut)->Rows);
  EXPECT_EQ(preview.ObjectAt(gmInches, 1, 1), nullptr);
  preview.Canvas().TextOut("alvo", gmInches, 1, 1);
  // The point lies 0.05 inch right of and below the text's origin, so it falls within the text's
  // box.
  EXPECT_EQ(preview.ObjectAt(gmInches, 1.05L, 1.05L), preview.Canvas().LastObject);
}

TEST(GmPreview, ZoomStaysWithinItsBounds) {
  struct TCase {
    int32_t asked, zoom;
  };
  // A fresh preview per case keeps one clamped zoom from influencing the next.
  for (TCase c : {TCase{1000, 400}, TCase{1, 5}, TCase{75, 75}}) {
    TGmPreview preview;
    preview.SetZoom(c.asked);
    EXPECT_EQ(preview.Zoom(), c.zoom) << c.asked;
  }
  TGmPreview preview;
  preview.SetZoom(300);
  preview.SetMaxZoom(150);
  EXPECT_EQ(preview.Zoom(), 150);
  // The minimum now exceeds the maximum of 150, so it has to lift both the maximum and the zoom to
  // 200.
  preview.SetMinZoom(200);
  EXPECT_EQ(preview.Zoom(), 200);
  EXPECT_EQ(preview.MaxZoom(), 200);
}

TEST(GmPreview, ScrollRangesKeysAndZoomKeepThePlace) {
  TGmPreview preview;
  // At 100 percent this sheet is 793 by 1122 pixels; two gutters of 30 per axis bring the ranges
  // to 853 and 1182.
  preview.SetCustomPageSize(gmInches, 8.26L, 11.69L);
  preview.SetZoom(100);
  EXPECT_EQ(preview.HorzScrollBar().Range, std::lrint(8.26 * 96) + 60);
  EXPECT_EQ(preview.VertScrollBar().Range, std::lrint(11.69 * 96) + 60);
  preview.ScrollByKey(VK_NEXT);
  // The vertical range of 1182 exceeds the control's height of 300, so the key moves that bar.
  EXPECT_EQ(preview.VertScrollBar().Position, 10 * preview.VertScrollBar().Increment);
  preview.ScrollByKey(VK_END);
  EXPECT_EQ(preview.VertScrollBar().Position, preview.MaxPosition(TScrollBarKind::sbVertical));
  EXPECT_EQ(preview.HorzScrollBar().Position, preview.MaxPosition(TScrollBarKind::sbHorizontal));
  preview.ScrollByKey(VK_HOME);
  EXPECT_EQ(preview.VertScrollBar().Position, 0);
  preview.ScrollByKey(VK_DOWN);
  // The cast keeps -120 as 0xFF88 in the high word, where WndProc reads it. With the arrow key
  // before it, this makes two increments from the top.
  preview.Perform(WM_MOUSEWHEEL, uintptr_t(uint16_t(-120)) << 16);
  EXPECT_EQ(preview.VertScrollBar().Position, 2 * preview.VertScrollBar().Increment);
  preview.SetPosition(TScrollBarKind::sbVertical, 560);
  // Read before zooming, because the range changes with the zoom while the share of it should not.
  int32_t range = preview.VertScrollBar().Range;
  preview.SetZoom(200);
  // The new position is rounded to a whole pixel, so the shares agree only closely; half a pixel
  // in a range of about 2300 is some 0.0002.
  EXPECT_NEAR(double(preview.VertScrollBar().Position) / preview.VertScrollBar().Range, 560.0 / range, 0.002);
}

TEST(GmPreview, AClickOnTheSheetCornerIsThePageOrigin) {
  for (int32_t zoom : {25, 50, 100, 250}) {
    TGmPreview preview;
    preview.SetBounds(0, 0, 600, 600);
    preview.SetZoom(zoom);
    Extended atX = -1, atY = -1;
    preview.OnPageMouseDown = [&](TControl*, TMouseButton, TShiftState, Extended x, Extended y) {
      atX = x;
      atY = y;
    };
    TRect sheet = preview.PaperImage().SheetRect();
    // SheetRect is relative to the image, while the simulated mouse takes points of the preview,
    // so the image's own offset is added.
    TPoint corner{sheet.Left + preview.PaperImage().Left(), sheet.Top + preview.PaperImage().Top()};
    MouseDown(preview, TMouseButton::mbLeft, corner);
    MouseUp(preview, TMouseButton::mbLeft, corner);
    EXPECT_EQ(atX, 0) << zoom;
    EXPECT_EQ(atY, 0) << zoom;
    // An inch is 24, 48, 96 and 240 pixels at the four zooms. All are whole numbers, so integer
    // division loses nothing and the tight tolerance can hold.
    MouseDown(preview, TMouseButton::mbLeft, {corner.X + zoom * 96 / 100, corner.Y});
    EXPECT_NEAR(double(atX), 1, 1e-9) << "an inch to the right at " << zoom;
  }
}

TEST(GmPreview, NewPagesAskForHeaderThenFooter) {
  TGmPreview preview;
  std::vector<std::string> events;
  // The handlers are set after the constructor made page 1, so just the second page is recorded.
  preview.OnNewPage = [&](TGmPreview&) { events.push_back("page"); };
  preview.OnDrawHeader = [&](TGmPreview&, TGmValueRect& area, TGmCanvas&) {
    events.push_back("header at " + std::to_string(int(std::lrint(area.AsExtRect().Top * 100))));
  };
  preview.OnDrawFooter = [&](TGmPreview&, TGmValueRect&, TGmCanvas&) { events.push_back("footer"); };
  preview.NewPage();
  // The header's top is recorded in hundredths of an inch: 50 is half an inch.
  EXPECT_EQ(events, (std::vector<std::string>{"page", "header at 50", "footer"}));
  EXPECT_EQ(preview.CurrentPage(), 2);
  EXPECT_EQ(preview.PaperImage().Page(), &preview.Page(2));
  preview.Clear();
  EXPECT_EQ(preview.PageCount(), 1);
  // Clearing leaves one page, and the image must have moved on to it from the second page shown
  // before.
  EXPECT_EQ(preview.PaperImage().Page(), &preview.Page(1));
}

TEST(GmPreview, MarginValuesAreTwipsThenPens) {
  TGmPreview preview;
  // There are 1440 twips to the inch, so 720 is half an inch. The trailing comma shows that more
  // values follow the four margins.
  EXPECT_EQ(preview.MarginValues().substr(0, 16), "720,720,720,720,");
  // Four numbers without the pen values are accepted too.
  preview.SetMarginValues("1440,1440,720,720");
  EXPECT_EQ(preview.Margins().Left.AsInches(), 1);
  EXPECT_EQ(preview.MarginValues().substr(0, 18), "1440,1440,720,720,");
}

TEST(GmPreview, PaintsSheetMarginsGridAndShadow) {
  TGmPreview preview;
  preview.SetBounds(0, 0, 480, 640);
  preview.SetZoom(50);
  preview.Margins().SetVisible(true);
  preview.PageGrid.SetGridStyle(TGmGridStyle::gmDots);
  TPenState gridPen = preview.PageGrid.GridPen();
  // A colour of its own tells the grid dot checked at the end from the silver default.
  gridPen.Color = RGB(0, 0, 160);
  preview.PageGrid.SetGridPen(gridPen);
  preview.Canvas().CoordsRelativeTo = gmFromUserMargins;
  preview.Canvas().Font.Points = 24;
  // The byte E9 is an accented e in the Windows Latin code page; the v after it is no hexadecimal
  // digit, so the escape ends there.
  preview.Canvas().TextOut("Pr\xE9via", gmMillimeters, 10, 10);
  preview.Canvas().Pen.Color = RGB(200, 0, 0);
  preview.Canvas().Line(gmMillimeters, 10, 30, 150, 30);
  TCairoDC dc(480, 640);
  preview.PaintTo(dc, 0, 0);
  test::ExpectReferencePicture(dc, "gm_preview_zoom50");
  TRect sheet = preview.PaperImage().SheetRect();
  // The shadow is 3 pixels wide, so an offset of 2 still lies on it.
  EXPECT_EQ(dc.GetPixel(sheet.Right + 2, sheet.Top + 10), clBlack) << "the shadow on the right";
  EXPECT_EQ(dc.GetPixel(sheet.Left + 10, sheet.Bottom + 2), clBlack) << "the shadow below";
  // An inch is 48 pixels at 50 percent, so the 10 millimetre spacing puts the first dot 18.9,
  // rounded to 19, pixels from the sheet's corner on both axes.
  int gridX = sheet.Left + int(std::lrint(10 / 25.4 * 48)), gridY = sheet.Top + int(std::lrint(10 / 25.4 * 48));
  EXPECT_EQ(dc.GetPixel(gridX, gridY), RGB(0, 0, 160)) << "the first grid dot";
}

}  // namespace
}  // namespace kuv
