/*
 * Holds one line of text with a selection as byte offsets and passes user edits on to the grid.
 * Both key handlers run the inherited one first, then give the grid its keys; KeyPress applies the
 * rest to the text and ends in Changed. SetText does not call Changed, so text set by code is not
 * written back to the cell.
 */
#include "platform/controls/inplace_edit.h"

#include <algorithm>

#include "platform/controls/custom_grid.h"

namespace kuv {

void TInplaceEdit::SetText(const std::string& text) {
  text_ = text;
  selStart_ = static_cast<int32_t>(text_.size());
  selLength_ = 0;
  Invalidate();
}

void TInplaceEdit::SetSelection(int32_t start, int32_t length) {
  selStart_ = std::clamp(start, 0, static_cast<int32_t>(text_.size()));
  // Uses the start already clamped above: on a 4-character text, (3, 5) becomes start 3, length 1.
  selLength_ = std::clamp(length, 0, static_cast<int32_t>(text_.size()) - selStart_);
}

void TInplaceEdit::SelectAll() {
  selStart_ = 0;
  selLength_ = static_cast<int32_t>(text_.size());
}

void TInplaceEdit::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush = {Color(), TBrushStyle::bsSolid};
  canvas.FillRect(ClientRect());
  canvas.TextOut(editRect_.Left, editRect_.Top, text_);
}

void TInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
      grid_.EditorKeyDown(key, shift);
      break;
    default:
      break;
  }
}

void TInplaceEdit::KeyPress(char& key) {
  TWinControl::KeyPress(key);
  if (key == '\r' || key == '\t' || key == 27) {
    grid_.EditorKeyPress(key);
    return;
  }
  if (readOnly_ || key == 0) return;
  if (key == VK_BACK) {
    if (selLength_ == 0 && selStart_ > 0) --selStart_, selLength_ = 1;
    text_.erase(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
  } else if (static_cast<uint8_t>(key) >= 32) {
    // Selected characters are about to be replaced, so they don't count: with a limit of 5, a full
    // text with 2 selected still takes one.
    if (maxLength_ > 0 && int32_t(text_.size()) - selLength_ >= maxLength_) return;
    text_.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), 1, key);
    ++selStart_;
  } else {
    return;
  }
  selLength_ = 0;
  Changed();
  Invalidate();
}

void TInplaceEdit::Changed() {
  if (grid_.EditorMode()) grid_.SetEditText(grid_.Col(), grid_.Row(), text_);
}

}  // namespace kuv
