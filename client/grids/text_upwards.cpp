/*
 * Turns text by copying pixels: it is measured on a 1 x 1 context, drawn level on a scratch one
 * and transferred point by point.
 */
#include "client/grids/text_upwards.h"

#include "platform/graphics/cairo_dc.h"

namespace kuv {

void TextOutUpwards(TCanvas& canvas, int x, int y, const std::string& text) {
  if (text.empty()) return;
  TCairoDC measure(1, 1);
  TCanvas level(&measure);
  level.Font = canvas.Font;
  TPoint size = level.TextExtent(text);
  TCairoDC scratch(size.X, size.Y);
  TCanvas draw(&scratch);
  draw.Brush = {clWhite, TBrushStyle::bsSolid};
  draw.FillRect({0, 0, size.X, size.Y});
  // Black on white separates ink from ground even when the canvas's own font is white.
  draw.Font = canvas.Font;
  draw.Font.Color = clBlack;
  draw.TextOut(0, 0, text);
  for (int py = 0; py < size.Y; ++py)
    for (int px = 0; px < size.X; ++px)
      if (ColorToRGB(scratch.GetPixel(px, py)) != ColorToRGB(clWhite)) canvas.SetPixel(x + py, y - px, canvas.Font.Color);
}

}  // namespace kuv
