/*
 * Sizes a picture in pixels from the page's inches, then lets the page draw itself on it through a
 * temporary canvas.
 */
#include "reports/rendering/pages/gm_page_raster.h"

namespace kuv {

std::unique_ptr<TCairoDC> RasterizePage(TGmPage& page, int32_t ppi) {
  auto dc = std::make_unique<TCairoDC>(ToDevice(page.Width, ppi), ToDevice(page.Height, ppi));
  TCanvas canvas(dc.get());
  page.DrawPage(canvas, ppi, ppi);
  return dc;
}

}  // namespace kuv
