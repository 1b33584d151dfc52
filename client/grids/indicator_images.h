#pragma once
// The five images of the data grid's indicator column, our own drawings
// under their resource names: the current record, editing, inserting, a
// selected record and the current selected record.
#include <cstdint>

#include "platform/graphics/canvas.h"

namespace kuv {

enum class TIndicatorImage : uint8_t;

constexpr int32_t kIndicatorImageWidth = 10;
constexpr int32_t kIndicatorImageHeight = 10;

// Draws the image with its top-left corner at at.
void DrawIndicatorImage(TCanvas& canvas, TIndicatorImage image, TPoint at);

}  // namespace kuv
