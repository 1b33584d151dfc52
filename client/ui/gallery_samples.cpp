#include "client/ui/gallery_samples.h"

#include "client/ui/draw_helpers.h"
#include "client/ui/paint_manager.h"
#include "client/ui/std_painter.h"
#include "platform/controls/win_control.h"

namespace kuv {

namespace {

// Gradients both ways, a grip, the four round corners of a tab and the three
// check glyphs.
void DrawHelpersSample(TDeviceContext& dc) {
  GradientFillRect(dc, RGB(127, 157, 185), clWhite, true, {4, 4, 84, 24});
  GradientFillRect(dc, RGB(200, 60, 20), RGB(20, 60, 200), false, {4, 28, 84, 68});
  DrawGrip(dc, {90, 4, 96, 68});
  dc.State().Brush = {ColorToRGB(clBtnFace), false};
  dc.FillRect({102, 4, 142, 34});
  TColor tab = RGB(80, 110, 160);
  DrawRoundCorner(dc, tab, 102, 1, 1, 4);
  DrawRoundCorner(dc, tab, 141, 1, -1, 4);
  DrawRoundCorner(dc, tab, 102, -1, 1, 33);
  DrawRoundCorner(dc, tab, 141, -1, -1, 33);
  for (int state = 0; state < 3; ++state) DrawCheckBoxGlyph(dc, {102 + state * 16, 40, 118 + state * 16, 56}, state);
}

// A control painted by the default painter, with its edit text.
void DrawSimpleControlSample(TDeviceContext& dc) {
  TWinControl edit;
  edit.SetBounds(0, 0, 120, 24);
  StdPainter::PaintEditBackground(&edit, &dc, {2, 2, 122, 26});
  StdPainter::DrawEditText(&edit, &dc, "Quillomar", TFontState{"Liberation Sans", 10}, {2, 2, 122, 26});
}

}  // namespace

const std::vector<TGallerySample>& GallerySamples() {
  static const std::vector<TGallerySample> samples = {
      {"drawing-helpers", 150, 72, DrawHelpersSample},
      {"simple-control", 126, 30, DrawSimpleControlSample},
  };
  return samples;
}

}  // namespace kuv
