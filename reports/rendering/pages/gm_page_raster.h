#pragma once
// A page drawn on a white picture of its size at a resolution.
#include <memory>

#include "platform/graphics/cairo_dc.h"
#include "reports/rendering/pages/gm_page.h"

namespace kuv {

// Raises "Invalid bitmap size" when the page at ppi exceeds a picture's limits.
std::unique_ptr<TCairoDC> RasterizePage(TGmPage& page, int32_t ppi);

}  // namespace kuv
