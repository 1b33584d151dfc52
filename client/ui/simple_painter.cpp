#include "client/ui/simple_painter.h"

namespace kuv {

void TSimplePainter::Paint(IControl*, TDeviceContext* dc, IInterface*, const TRect& rect, const char*) {
  dc->State().Brush = {clWhite, false};
  dc->State().Pen = {clBlack, 1, TPenStyle::psDot};
  dc->Rectangle(rect);
}

void TSimplePaintManager::CreatePainterImage(IntfPtr<IPainterImage>& image) {
  image = IntfPtr<IPainterImage>(NewCOMObject<TSimplePainterImage>());
}

void TSimplePaintManager::FindPainter(const char*, IntfPtr<IPainter>& painter) {
  if (!painter_) painter_ = IntfPtr<IPainter>(NewCOMObject<TSimplePainter>());
  painter = painter_;
}

}  // namespace kuv
