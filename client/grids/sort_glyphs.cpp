/*
 * Draws the two sort-order glyphs by code into a fresh 16 x 16 raster: the name picks the
 * direction, DrawGlyph paints arrow and bars, and the pixels are then moved into the image handed
 * to the caller.
 */
#include "client/grids/sort_glyphs.h"

#include "platform/graphics/canvas.h"

namespace kuv {

namespace {

constexpr int32_t kSize = 16;
const TColor kArrow = RGB(0x33, 0x55, 0x99);
const TColor kBars = RGB(0x66, 0x66, 0x66);

void DrawGlyph(TCanvas& canvas, bool ascending) {
  canvas.Brush = {kArrow, TBrushStyle::bsSolid};
  canvas.Pen.Color = kArrow;
  // The shaft, then the head at the end it points to.
  canvas.FillRect({3, 3, 5, 13});
  if (ascending) canvas.Polygon({{0, 5}, {4, 1}, {8, 5}});
  else canvas.Polygon({{0, 11}, {4, 15}, {8, 11}});
  canvas.Brush.Color = kBars;
  for (int32_t i = 0; i < 4; ++i) {
    // Ascending lengths run 2, 4, 6, 8 and descending ones 8, 6, 4, 2; a bar of 8 would reach 18
    // and is cut at 16.
    const int32_t length = ascending ? 2 + 2 * i : 8 - 2 * i;
    const int32_t top = 2 + 3 * i;
    canvas.FillRect({10, top, 10 + length > kSize ? kSize : 10 + length, top + 2});
  }
}

}  // namespace

std::unique_ptr<TPngImage> SortGlyph(const std::string& name) {
  if (name != "ordc" && name != "ordd") return nullptr;
  auto pixels = NewPictureRaster(kSize, kSize);
  TCanvas canvas(pixels.get());
  DrawGlyph(canvas, name == "ordc");
  auto glyph = std::make_unique<TPngImage>();
  glyph->SetPixels(std::move(pixels));
  return glyph;
}

}  // namespace kuv
