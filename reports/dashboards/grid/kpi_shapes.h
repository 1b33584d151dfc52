#pragma once
// The KPI indicator shapes: outlines in a 20 x 20 box, drawn anti-aliased
// with a 4-pixel black pen, scaled first and then moved into place.
#include <vector>

#include "platform/controls/rect.h"
#include "platform/graphics/canvas.h"

namespace kuv {

using TPolygon = std::vector<TPoint>;
using TPolygonArray = std::vector<TPolygon>;

constexpr int kKpiShapeCount = 13;
constexpr double kKpiPenWidth = 4;

// The polygons of shape mod 13 (a line is a polygon of two points); none for
// shape 0 (a circle) and for a negative remainder.
void BuildKpiShape(int shape, TPolygonArray& polygons);
// Every polygon as a closed outline, or the circle (0, 0, 20, 20) when there
// is none; point p lands at (left + p.X * scale, top + p.Y * scale).
void DrawKpiShape(int shape, TCanvas& canvas, int left, double scale, int top, TColor colour = clBlack);

}  // namespace kuv
