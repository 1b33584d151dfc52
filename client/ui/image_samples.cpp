// The image control's sample: a picture that could not be loaded, its
// error text wrapped inside the control.
#include "client/ui/dm_image.h"
#include "client/ui/gallery_samples.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

void DrawImageErrorSample(TDeviceContext& dc) {
  TWinControl parent;
  parent.SetBounds(0, 0, 60, 40);
  TdmImage image;
  image.SetParent(&parent);
  image.SetBounds(0, 0, 60, 40);
  image.Failed(std::string("Não foi possível carregar arquivo"_w));
  parent.PaintTo(dc, 0, 0);
  image.SetParent(nullptr);
}

}  // namespace

std::vector<TGallerySample> ImageSamples() { return {{"dm-image-error", 60, 40, DrawImageErrorSample}}; }

}  // namespace kuv
