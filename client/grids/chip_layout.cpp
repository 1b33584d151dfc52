#include "client/grids/chip_layout.h"

#include <algorithm>

namespace kuv {

std::vector<TChip> LayoutChips(const std::vector<std::string>& texts, int32_t width, int32_t rowHeight,
                               const std::function<int32_t(const std::string&)>& textWidth) {
  std::vector<TChip> chips;
  int32_t x = kChipGap, y = kChipGap;
  for (const std::string& text : texts) {
    int32_t w = textWidth(text) + 2 * kChipPadding;
    if (x > kChipGap && x + w + kChipGap > width) {
      x = kChipGap;
      y += rowHeight + kChipGap;
    }
    chips.push_back({text, {x, y, x + w, y + rowHeight}});
    x += w + kChipGap;
  }
  return chips;
}

int32_t ChipsHeight(const std::vector<TChip>& chips) {
  int32_t bottom = 0;
  for (const TChip& chip : chips) bottom = std::max(bottom, chip.Bounds.Bottom);
  return chips.empty() ? 0 : bottom + kChipGap;
}

void PaintChips(TCanvas& canvas, const std::vector<TChip>& chips, TColor face, TColor frame) {
  for (const TChip& chip : chips) {
    canvas.Brush = {face, TBrushStyle::bsSolid};
    canvas.Pen.Color = frame;
    canvas.RoundRect(chip.Bounds, 6, 6);
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextRect(chip.Bounds, chip.Bounds.Left + kChipPadding,
                    chip.Bounds.Top + (chip.Bounds.Height() - canvas.TextHeight(chip.Text)) / 2, chip.Text);
  }
}

}  // namespace kuv
