#pragma once
// TCubeGridPainter: the look of the cube grid's header cells, field
// buttons and drop buttons, read through IPainterCell of the control it is
// handed. The grid uses it for its own class, whatever default painter the
// paint manager has. Parts: "cell" and "group" (background shade, line-shade
// borders, text inset 3 pixels; selected, hot, hot button, filter mark,
// check box and checked states) and "dropbutton" (an arrow). The paint
// manager's painters know nothing of these cells, so the grid always
// paints its panes with this one.
#include "client/ui/simple_painter.h"

namespace kuv {

class TCubeGridPainter : public TBuiltInPainter {
 public:
  void Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) override;
};

}  // namespace kuv
