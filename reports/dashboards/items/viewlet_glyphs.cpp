/*
 * Picks a drawing function by name, lets it draw on a fresh raster and wraps the raster in a PNG
 * image. The drawing functions work in pixel coordinates of the 16 x 16 square, so a new glyph
 * size would also need their fixed numbers changed.
 */
#include "reports/dashboards/items/viewlet_glyphs.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/cairo_dc.h"

namespace kuv::Reports {

namespace {

constexpr TColor kGrey = RGB(90, 96, 104);
constexpr TColor kBlue = RGB(64, 150, 210);
constexpr double kCentre = kViewletGlyphSize / 2.0;

void DrawClose(TDeviceContext& dc) {
  TPath cross;
  // The second MoveTo starts a separate line, so both diagonals are drawn in one stroke.
  cross.MoveTo(4, 4).LineTo(12, 12).MoveTo(12, 4).LineTo(4, 12);
  dc.StrokePath(cross, kGrey, 255, 2.2);
}

// Eight teeth around a ring with a hole.
void DrawCustom(TDeviceContext& dc) {
  TPath teeth;
  for (int i = 0; i < 8; ++i) {
    // Steps of 45 degrees; tooth 0 runs from (12, 8) to (15, 8).
    const double angle = i * std::numbers::pi / 4;
    teeth.MoveTo(kCentre + 4 * std::cos(angle), kCentre + 4 * std::sin(angle))
        .LineTo(kCentre + 7 * std::cos(angle), kCentre + 7 * std::sin(angle));
  }
  dc.StrokePath(teeth, kGrey, 255, 2.4);
  TPath ring;
  // Stroked 2.6 wide, the ring covers radii 2.3 to 4.9: it hides the inner tooth ends at 4 and
  // leaves the hole open.
  ring.Circle(kCentre, kCentre, 3.6);
  dc.StrokePath(ring, kGrey, 255, 2.6);
}

void DrawHelp(TDeviceContext& dc) {
  TPath disc;
  disc.Circle(kCentre, kCentre, 7.5);
  dc.FillPath(disc, {kBlue});
  // The hook from the upper left over the top, down to the stem.
  TPath hook;
  // 160 - 250 = -90, so the arc ends on the vertical through the centre and the stem continues
  // straight.
  hook.Arc(kCentre, 6, 2.6, 160, -250).LineTo(kCentre, 10);
  dc.StrokePath(hook, clWhite, 255, 1.8);
  TPath dot;
  dot.Circle(kCentre, 12.5, 1.1);
  dc.FillPath(dot, {clWhite});
}

}  // namespace

std::unique_ptr<TPngImage> ViewletGlyph(const std::string& name) {
  void (*draw)(TDeviceContext&) = name == "IMG_VIEWLET_CLOSE"    ? DrawClose
                                  : name == "IMG_VIEWLET_CUSTOM" ? DrawCustom
                                  : name == "IMG_VIEWLET_HELP"   ? DrawHelp
                                                                 : nullptr;
  if (!draw) return nullptr;
  auto pixels = NewPictureRaster(kViewletGlyphSize, kViewletGlyphSize);
  draw(*pixels);
  auto glyph = std::make_unique<TPngImage>();
  glyph->SetPixels(std::move(pixels));
  return glyph;
}

}  // namespace kuv::Reports
