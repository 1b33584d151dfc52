// The colour palette's sample: a palette that took the halftone palette's
// colours, two of which (black and silver) repeat system colours and are
// crossed out.
#include "client/ui/color_palette.h"
#include "client/ui/gallery_samples.h"

namespace kuv {

namespace {

void DrawHalftonePaletteSample(TDeviceContext& dc) {
  TColorPalette palette;
  palette.SetImagePalette(HalftonePalette());
  dc.State().Brush = {clWhite, false};
  dc.FillRect({0, 0, 196, 196});
  palette.Draw(dc, {2, 2, 194, 194});
}

}  // namespace

std::vector<TGallerySample> PaletteSamples() { return {{"color-palette", 196, 196, DrawHalftonePaletteSample}}; }

}  // namespace kuv
