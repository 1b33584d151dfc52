/*
 * Paints small tool-bar pictures with canvas calls and returns each as a PNG image. The entry
 * function checks the button number, makes a 16 x 16 raster, lets Draw paint on it and moves the
 * pixels into the image. Draw picks the shapes by button number and builds them from the helpers
 * for rectangles, polygons, tables and boxes.
 */
#include "client/grids/record_editor_glyphs.h"

#include "platform/graphics/canvas.h"

namespace kuv {

namespace {

constexpr int kSize = 16;
const TColor kInk = RGB(0x33, 0x55, 0x99);
const TColor kDelete = RGB(0xB0, 0x20, 0x20);
const TColor kFrame = RGB(0x66, 0x66, 0x66);
const TColor kFilled = RGB(0x7A, 0xA5, 0xD8);

void Fill(TCanvas& canvas, TColor color, const TRect& rect) {
  canvas.Brush = {color, TBrushStyle::bsSolid};
  canvas.FillRect(rect);
}

void Shape(TCanvas& canvas, TColor color, const std::vector<TPoint>& points) {
  canvas.Brush = {color, TBrushStyle::bsSolid};
  canvas.Pen.Color = color;
  canvas.Polygon(points);
}

// A 3 x 3 table whose cells the filled test marks.
template <class Filled>
void Table(TCanvas& canvas, Filled filled) {
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Cells are 5 pixels wide and lie edge to edge: column 0 runs from 1 to 6, column 2 from 11
      // to 16, the raster's edge. The inset of one pixel leaves 3 x 3 for the filling.
      const TRect cell{1 + col * 5, 1 + row * 5, 6 + col * 5, 6 + row * 5};
      Fill(canvas, kFrame, cell);
      const TRect inside{cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1};
      Fill(canvas, filled(row, col) ? kFilled : clWhite, inside);
    }
}

void Box(TCanvas& canvas, bool ticked) {
  Fill(canvas, kFrame, {2, 2, 14, 14});
  Fill(canvas, clWhite, {3, 3, 13, 13});
  if (!ticked) return;
  canvas.Pen = {kInk, 2, TPenStyle::psSolid};
  canvas.Polyline({{4, 8}, {7, 11}, {12, 4}});
}

void Draw(TCanvas& canvas, int button) {
  switch (button) {
    case 0:  // insert
      Fill(canvas, kInk, {7, 2, 9, 14});
      Fill(canvas, kInk, {2, 7, 14, 9});
      break;
    case 1:  // delete
      Shape(canvas, kDelete, {{3, 4}, {4, 3}, {13, 12}, {12, 13}});
      Shape(canvas, kDelete, {{12, 3}, {13, 4}, {4, 13}, {3, 12}});
      break;
    case 2: Shape(canvas, kInk, {{3, 11}, {8, 5}, {13, 11}}); break;  // prior
    case 3: Shape(canvas, kInk, {{3, 5}, {8, 11}, {13, 5}}); break;   // next
    case 4:                                                          // fetch
      Fill(canvas, kInk, {7, 1, 9, 7});
      Shape(canvas, kInk, {{4, 6}, {8, 10}, {12, 6}});
      Fill(canvas, kFrame, {2, 11, 14, 15});
      // The white starts at the frame's own top, 11, so only the sides and the bottom stay grey
      // and the tray is open upwards.
      Fill(canvas, clWhite, {3, 11, 13, 14});
      break;
    case 5: Table(canvas, [](int, int col) { return col == 1; }); break;
    case 6: Table(canvas, [](int row, int) { return row == 1; }); break;
    case 7: Table(canvas, [](int, int) { return true; }); break;
    case 8: Box(canvas, true); break;
    case 9: Box(canvas, false); break;
    default: break;
  }
}

}  // namespace

std::unique_ptr<TPngImage> RecordEditorGlyph(int button) {
  // The range matches the cases of Draw; a new button needs both changed.
  if (button < 0 || button > 9) return nullptr;
  auto pixels = NewPictureRaster(kSize, kSize);
  TCanvas canvas(pixels.get());
  Draw(canvas, button);
  auto glyph = std::make_unique<TPngImage>();
  glyph->SetPixels(std::move(pixels));
  return glyph;
}

}  // namespace kuv
