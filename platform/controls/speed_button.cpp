#include "platform/controls/speed_button.h"

#include <utility>

namespace kuv {

void TSpeedButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  Invalidate();
}

void TSpeedButton::SetFlat(bool flat) {
  flat_ = flat;
  Invalidate();
}

void TSpeedButton::SetGlyph(std::unique_ptr<TGraphic> glyph) {
  glyph_ = std::move(glyph);
  Invalidate();
}

void TSpeedButton::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client{0, 0, Width(), Height()};
  canvas.Brush = {Color(), TBrushStyle::bsSolid};
  canvas.FillRect(client);
  const int32_t shift = down_ && !flat_ ? 1 : 0;
  int32_t x = 2 + shift;
  if (glyph_ && !glyph_->Empty()) {
    const int32_t top = (Height() - glyph_->Height()) / 2 + shift;
    glyph_->Draw(*canvas.Handle(), {x, top, x + glyph_->Width(), top + glyph_->Height()});
    x += glyph_->Width() + 4;
  }
  canvas.Font = Font();
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextRect(client, x, (Height() - canvas.TextHeight(caption_)) / 2 + shift, caption_);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (button == TMouseButton::mbLeft && Enabled()) {
    down_ = true;
    Invalidate();
  }
  TGraphicControl::MouseDown(button, shift, x, y);
}

// The control clicks by itself when released over it after a press on it.
void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (std::exchange(down_, false)) Invalidate();
  TGraphicControl::MouseUp(button, shift, x, y);
}

}  // namespace kuv
