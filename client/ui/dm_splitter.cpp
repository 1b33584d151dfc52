/*
 * Leaves all of the splitter's painting to the shared PaintParentBackground helper.
 */
#include "client/ui/dm_splitter.h"

#include "client/ui/parent_background.h"

namespace kuv {

void TdmSplitter::Paint() { PaintParentBackground(this, Canvas().Handle()); }

}  // namespace kuv
