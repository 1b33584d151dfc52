/*
 * Draws a caption from settings read at paint time, which is why each setter stores its value and
 * calls Invalidate. PaintCaption does the drawing for Paint and for derived labels that pass
 * further flags.
 */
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

void TCustomLabel::Paint() { PaintCaption(0); }

void TCustomLabel::PaintCaption(uint32_t format) {
  TCanvas& canvas = Canvas();
  canvas.Font = Font();
  // A transparent label gets a clear brush and skips the fill, so what lies behind shows around
  // the letters.
  canvas.Brush = {Color(), transparent_ ? TBrushStyle::bsClear : TBrushStyle::bsSolid};
  TRect client = ClientRect();
  if (!transparent_) canvas.FillRect(client);
  // A centred, wrapped label with no further flags draws with DT_CENTER | DT_WORDBREAK.
  canvas.DrawText(caption_, client, format | AlignmentFormat() | (wordWrap_ ? DT_WORDBREAK : 0));
}

}  // namespace kuv
