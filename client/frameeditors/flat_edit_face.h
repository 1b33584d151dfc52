#pragma once
// The flat look that the data-aware edits share: the standard painter's
// edit background under the text and its edit border around it.
#include "platform/controls/control.h"
#include "platform/graphics/canvas.h"

namespace kuv {

void PaintFlatEditBackground(TControl& edit, TCanvas& canvas);
void PaintFlatEditBorder(TControl& edit, TCanvas& canvas);

}  // namespace kuv
