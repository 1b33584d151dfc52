#pragma once
// Chips: short texts in rounded boxes laid out in rows that wrap at a width,
// as the data grid's selection and grouping panels show them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"

namespace kuv {

struct TChip {
  std::string Text;
  TRect Bounds;
};

constexpr int32_t kChipPadding = 6;  // inside a chip, left and right
constexpr int32_t kChipGap = 4;      // between chips and around them

// Places each text: rows of chips kChipGap apart, a new row when the next
// chip would pass width; rowHeight is the height of every chip.
std::vector<TChip> LayoutChips(const std::vector<std::string>& texts, int32_t width, int32_t rowHeight,
                               const std::function<int32_t(const std::string&)>& textWidth);
// The height that the chips need, gaps included (0 without chips).
int32_t ChipsHeight(const std::vector<TChip>& chips);
void PaintChips(TCanvas& canvas, const std::vector<TChip>& chips, TColor face, TColor frame);

}  // namespace kuv
