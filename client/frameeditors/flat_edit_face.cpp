#include "client/frameeditors/flat_edit_face.h"

#include "client/ui/std_painter.h"

namespace kuv {

void PaintFlatEditBackground(TControl& edit, TCanvas& canvas) {
  StdPainter::PaintEditBackground(&edit, canvas.Handle(), edit.ClientRect());
  // The text goes on the painted background as it is.
  canvas.Brush.Style = TBrushStyle::bsClear;
}

void PaintFlatEditBorder(TControl& edit, TCanvas& canvas) {
  StdPainter::PaintEditBorder(&edit, canvas.Handle(), edit.ClientRect());
}

}  // namespace kuv
