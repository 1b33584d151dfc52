#include "client/framecontrols/custom_label.h"

namespace kuv {

void TCustomLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool on) {
  transparent_ = on;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool on) {
  wordWrap_ = on;
  Invalidate();
}

uint32_t TCustomLabel::AlignmentFormat() const {
  switch (alignment_) {
    case TAlignment::taRightJustify: return DT_RIGHT;
    case TAlignment::taCenter: return DT_CENTER;
    default: return DT_LEFT;
  }
}

}  // namespace kuv
