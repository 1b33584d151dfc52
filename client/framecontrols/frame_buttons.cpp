/*
 * Paints buttons from their shared frame images.
 */
#include "client/framecontrols/frame_buttons.h"

#include "client/ui/std_painter.h"

namespace kuv {

void TFlatButton::Paint() {
  StdPainter::PaintFlatButton(this, Canvas().Handle(), image_.Get(), Enabled(), ClientRect());
}

void THintButton::Paint() {
  // Height 21 gives top 6, so rows 6 to 13.
  const int top = (Height() - kImageSize) / 2;
  image_.Get()->Draw(Canvas().Handle(), {0, top, kImageSize, top + kImageSize});
}

}  // namespace kuv
