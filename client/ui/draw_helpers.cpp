/*
 * Computes blended colours and paints gradients, check boxes, grips and softened corners on
 * whichever device context the caller passes. The colour functions share one integer blend, and
 * the grip and the corner take their shades from it. Check boxes are drawn by one routine, either
 * straight onto the canvas on low-colour screens or once into a per-thread bitmap that is then
 * copied. The global screen description is read on each call, so a change of it takes effect at
 * the next drawing.
 */
#include "client/ui/draw_helpers.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/graphics/cairo_dc.h"

#include "platform/graphics/screen.h"

namespace kuv {

namespace {

// Each channel c becomes c + trunc((t - c) * percent / 100), with t the
// same channel of the target; lighten and darken are blends toward white and black.
TColor MixChannels(TColor color, TColor target, int percent) {
  TColor c = ColorToRGB(color), t = ColorToRGB(target);
  // The division truncates toward zero, so both rising and falling channels stop short of the
  // exact value: 10 toward 0 at 33 percent is 10 - 3 = 7, and 0 toward 255 is 84. A percent from 0
  // to 100 keeps the result between the two channels, and so within a byte.
  auto mix = [percent](int from, int to) { return uint8_t(from + (to - from) * percent / 100); };
  return RGB(mix(GetRValue(c), GetRValue(t)), mix(GetGValue(c), GetGValue(t)), mix(GetBValue(c), GetBValue(t)));
}

// The classic 7x7 check mark with its top-left corner at (x, y).
void DrawCheckMark(TDeviceContext& canvas, int x, int y, TColor color) {
  constexpr int kColumnTops[7] = {2, 3, 4, 3, 2, 1, 0};
  canvas.SaveDC();
  canvas.State().Brush = {color, false};
  // One strip per column, one pixel wide and three high. The lowest is column 2, covering rows 4
  // to 6, which makes the mark seven rows high.
  for (int i = 0; i < 7; ++i) canvas.FillRect({x + i, y + kColumnTops[i], x + i + 1, y + kColumnTops[i] + 3});
  canvas.RestoreDC();
}

// A framed box with a mark for state 1 and a dimmed one for state 2.
void DrawCheckBox(TDeviceContext& canvas, const TRect& box, int state, TColor frame) {
  canvas.SaveDC();
  canvas.State().Pen = {frame, 1, TPenStyle::psSolid};
  canvas.State().Brush = {state == 2 ? ColorToRGB(clBtnFace) : clWhite, false};
  canvas.Rectangle(box);
  if (state != 0) {
    int size = std::min(box.Width(), box.Height());
    // Centres the 7-pixel mark in the smaller side: in a 13-pixel box it starts 3 pixels in, in a
    // 20-pixel box 6.
    DrawCheckMark(canvas, box.Left + (size - 7) / 2, box.Top + (size - 7) / 2, state == 2 ? clGray : clBlack);
  }
  canvas.RestoreDC();
}

// The glyph of a state (1 checked, 2 grayed, else unchecked), made on first
// use by each thread that paints.
TCairoDC& CheckGlyphBitmap(int state) {
  thread_local std::array<std::unique_ptr<TCairoDC>, 3> glyphs;
  // Unknown states fall back to 0, which also keeps the array index within its three entries.
  int index = state == 1 || state == 2 ? state : 0;
  std::unique_ptr<TCairoDC>& glyph = glyphs[size_t(index)];
  if (!glyph) {
    glyph = std::make_unique<TCairoDC>(kCheckGlyphSize, kCheckGlyphSize);
    DrawCheckBox(*glyph, {0, 0, kCheckGlyphSize, kCheckGlyphSize}, index, RGB(28, 81, 128));
  }
  return *glyph;
}

}  // namespace

TColor LightenColor(TColor color, int percent) { return MixChannels(color, clWhite, percent); }
TColor DarkenColor(TColor color, int percent) { return MixChannels(color, clBlack, percent); }
TColor BlendColors(TColor color, TColor target, int percent) { return MixChannels(color, target, percent); }
// Red sits in the lowest byte, so RGB(1, 2, 3) becomes 0x02030201.
TColor ColorToPaletteRGB(TColor color) { return 0x02000000 | ColorToRGB(color); }

void GradientFillDC(TDeviceContext& dc, TColor color1, TColor color2, bool horizontal, const TRect& rect) {
  dc.GradientFill(rect, color1, color2, horizontal);
}

void GradientFillRect(TDeviceContext& canvas, TColor color1, TColor color2, bool horizontal, const TRect& rect) {
  if (Screen().HasSystemGradient) return GradientFillDC(canvas, color1, color2, horizontal, rect);
  // An empty rectangle gives a count of zero or less; the loop then does not run and nothing is
  // divided by it.
  int count = horizontal ? rect.Width() : rect.Height();
  TColor c1 = ColorToRGB(color1), c2 = ColorToRGB(color2);
  // Over n, so that a falling channel truncates the sum, not only its step.
  auto channel = [count](int from, int to, int i) { return uint8_t((from * count + (to - from) * i) / count); };
  canvas.SaveDC();
  // Strip 0 has the first colour, and the last strip stays one step short of the second: 255 to 0
  // over three strips gives 255, 170, 85.
  for (int i = 0; i < count; ++i) {
    canvas.State().Brush = {RGB(channel(GetRValue(c1), GetRValue(c2), i), channel(GetGValue(c1), GetGValue(c2), i),
                                channel(GetBValue(c1), GetBValue(c2), i)),
                            false};
    canvas.FillRect(horizontal ? TRect{rect.Left + i, rect.Top, rect.Left + i + 1, rect.Bottom}
                               : TRect{rect.Left, rect.Top + i, rect.Right, rect.Top + i + 1});
  }
  canvas.RestoreDC();
}

std::unique_ptr<TCairoDC> CheckBoxStatesBitmap() {
  auto bitmap = std::make_unique<TCairoDC>(4 * kCheckGlyphSize, 3 * kCheckGlyphSize);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) {
      // Odd columns are the checked ones, and the pushed columns 2 and 3 repeat the pictures of 0
      // and 1. Row 2, column 3 gives state 2, copied to (39, 26).
      const int checked = column % 2, state = row == 2 && checked ? 2 : checked;
      bitmap->CopyRect(CheckGlyphBitmap(state), {0, 0, kCheckGlyphSize, kCheckGlyphSize},
                       {column * kCheckGlyphSize, row * kCheckGlyphSize});
    }
  return bitmap;
}

bool IsLowColorDisplay() { return Screen().BitsPerPixel < 9; }

void DrawCheckBoxGlyph(TDeviceContext& canvas, const TRect& rect, int state) {
  int size = std::min(rect.Width(), rect.Height());
  if (IsLowColorDisplay()) {
    // The frame-control look: a square of the smaller side, a grey frame.
    TRect square{rect.Left + (rect.Width() - size) / 2, rect.Top + (rect.Height() - size) / 2, 0, 0};
    square.Right = square.Left + size;
    square.Bottom = square.Top + size;
    return DrawCheckBox(canvas, square, state, clGray);
  }
  // The glyph is not scaled: in a 20-pixel rectangle it starts 3 pixels in, and a side below 13
  // lets it extend past the edges.
  int left = rect.Left + (rect.Width() - kCheckGlyphSize) / 2, top = rect.Top + (rect.Height() - kCheckGlyphSize) / 2;
  canvas.CopyRect(CheckGlyphBitmap(state), {0, 0, kCheckGlyphSize, kCheckGlyphSize}, {left, top});
}

void DrawGrip(TDeviceContext& canvas, const TRect& rect) {
  TColor dark = DarkenColor(clBtnFace, 10), light = LightenColor(clBtnFace, 40);
  canvas.SaveDC();
  // Rows are 3 pixels apart and odd ones shift 3 to the right. The loop tests just the top of a
  // row, so the last dots can reach below the rectangle; its right edge is not used.
  for (int y = rect.Top, row = 0; y < rect.Bottom; y += 3, ++row) {
    int x = row % 2 == 1 ? rect.Left + 3 : rect.Left;
    canvas.State().Brush = {light, false};
    canvas.FillRect({x + 1, y + 1, x + 3, y + 3});
    canvas.State().Brush = {dark, false};
    // Drawn after the light dot, because the two share the pixel (x + 1, y + 1), which has to end
    // up dark.
    canvas.FillRect({x, y, x + 2, y + 2});
  }
  canvas.RestoreDC();
}

void DrawRoundCorner(TDeviceContext& dc, TColor color, int x, int dy, int dx, int y) {
  TColor light = LightenColor(color, 20);
  // The diagonal two steps from the corner. With corner (5, 5) and both directions -1 it is (5,
  // 3), (4, 4) and (3, 5).
  for (TPoint p : {TPoint{x, y + 2 * dy}, TPoint{x + dx, y + dy}, TPoint{x + 2 * dx, y}}) dc.SetPixel(p.X, p.Y, light);
  // The pixels on both sides of that diagonal are mixed with what is already there, so the
  // background must be painted first, and a second call would tint them further. The corner pixel
  // itself is left alone.
  for (TPoint p : {TPoint{x + 2 * dx, y + dy}, TPoint{x + dx, y + 2 * dy}, TPoint{x + dx, y}, TPoint{x, y + dy}})
    dc.SetPixel(p.X, p.Y, BlendColors(dc.GetPixel(p.X, p.Y), color, 25));
}

}  // namespace kuv
