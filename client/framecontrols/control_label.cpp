/*
 * Paints through the inherited PaintCaption, which adds the label's alignment and wrapping flags.
 */
#include "client/framecontrols/control_label.h"

namespace kuv {

void TControlLabel::Paint() { PaintCaption(DT_END_ELLIPSIS | DT_NOPREFIX); }

}  // namespace kuv
