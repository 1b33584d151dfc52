/*
 * Stores shadow and grid settings and reports each stored change through OnChange.
 */
#include "reports/rendering/pages/gm_page_decorations.h"

namespace kuv {

void TGmShadow::Assign(const TGmShadow& source) {
  color_ = source.color_;
  width_ = source.width_;
  visible_ = source.visible_;
  Changed();
}

// The handler captures this, which holds because the grid can be neither copied nor moved.
TGmPageGrid::TGmPageGrid() : Spacing(gmMillimeters, 10) { Spacing.OnChange = [this](TGmValue&) { Changed(); }; }

void TGmPageGrid::SetGridPen(const TPenState& pen) {
  pen_ = pen;
  Changed();
}

void TGmPageGrid::SetGridStyle(TGmGridStyle style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

}  // namespace kuv
