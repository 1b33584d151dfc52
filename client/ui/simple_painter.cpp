#include "client/ui/simple_painter.h"

#include <cstring>

#include "client/ui/plain_painter.h"

namespace kuv {

bool IsBuiltInPainter(IPainter* painter) { return dynamic_cast<TBuiltInPainter*>(painter) != nullptr; }

void TSimplePainter::Paint(IControl*, TDeviceContext* dc, IInterface*, const TRect& rect, const char* part) {
  // A border comes last, over what the control drew inside it (an edit's
  // text): it is outlined only, since filling it would wipe that out.
  const bool border = part != nullptr && std::strcmp(part, "border") == 0;
  dc->State().Pen = {clBlack, 1, TPenStyle::psDot};
  dc->State().Brush = {clWhite, border};
  dc->Rectangle(rect);
  dc->State().Brush = {clWhite, false};
}

void TSimplePaintManager::CreatePainterImage(IntfPtr<IPainterImage>& image) {
  image = IntfPtr<IPainterImage>(NewCOMObject<TSimplePainterImage>());
}

void TSimplePaintManager::FindPainter(const char*, IntfPtr<IPainter>& painter) {
  if (!painter_) painter_ = IntfPtr<IPainter>(NewCOMObject<TPlainPainter>());
  painter = painter_;
}

}  // namespace kuv
