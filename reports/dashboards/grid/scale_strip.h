#pragma once
// The scale strip under the grid content in the chart modes: the labels of
// the hidden column field's members when the columns plot a series, else a
// value scale per measure under every column member.
#include <string>

#include "platform/graphics/canvas.h"

namespace kuv {

class TkuvCubeGrid;
class TkuvCubeGridContent;

enum class TScaleAlign { Centre, Right, Under };

// The font of the strip's labels (name, size, level).
void SetScaleLabelFont(TFontState& font);
// The width a series member's cell needs for the widest label of the
// series to lie flat under it (0: no labels).
int32_t SeriesLabelsWidth(TkuvCubeGrid& grid);

// One label with its tick at x - 1, aligned at (x + 9, y + 5), or centred
// under the tick (Under); text wider than "W" + 5 stands up (in the turned
// font, 9 pixels further left, or across the tick), aligned along its run
// and kept between y 0 and room, the strip's height; when its run is longer
// than room it lies flat instead; so does text up to across wide (a
// group's width). Answers the text width + 5.
int DrawScaleLabel(TCanvas& canvas, const TCanvasFont& vertical, int x, int y, const std::string& text,
                   TScaleAlign align, int room, int across = 0);
// Paints the strip into rect (its own coordinates).
void PaintScaleStrip(TkuvCubeGrid& grid, const TkuvCubeGridContent& content, TCanvas& canvas, const TRect& rect);

}  // namespace kuv
