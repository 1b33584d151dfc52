/*
 * Looks up an outline by number, scales and moves its points, and strokes the result as one path.
 * Numbers wrap at kKpiShapeCount, so 14 gives the square of shape 1. An empty polygon list is the
 * signal for the circle, which is therefore drawn for shape 0 and for negative remainders alike.
 */
#include "reports/dashboards/grid/kpi_shapes.h"

namespace kuv {

namespace {

// Shapes 1 to 12 in the 20 x 20 box.
const TPolygonArray& ShapeTable(int shape) {
  // Built once, on first use. No polygon here may be empty, since DrawKpiShape reads the front
  // point of each.
  static const std::vector<TPolygonArray> table{
      {},
      {{{0, 0}, {20, 0}, {20, 20}, {0, 20}}},
      {{{0, 10}, {20, 0}, {20, 20}}},
      {{{0, 0}, {20, 10}, {0, 20}}},
      {{{10, 0}, {20, 20}, {0, 20}}},
      {{{0, 0}, {20, 0}, {10, 20}}},
      {{{10, 0}, {20, 10}, {10, 20}, {0, 10}}},
      {{{10, 0}, {10, 20}}, {{0, 10}, {20, 10}}},
      {{{0, 0}, {20, 20}}, {{20, 0}, {0, 20}}},
      {{{0, 0}, {0, 20}}, {{10, 0}, {10, 20}}, {{20, 0}, {20, 20}}},
      {{{0, 0}, {20, 0}}, {{0, 10}, {20, 10}}, {{0, 20}, {20, 20}}},
      {{{0, 0}}, {{20, 0}}, {{0, 20}}, {{20, 20}}},
      {{{0, 0}}, {{0, 20}}, {{20, 0}}, {{20, 20}}},
  };
  return table[static_cast<size_t>(shape)];
}

}  // namespace

void BuildKpiShape(int shape, TPolygonArray& polygons) {
  // The remainder keeps the sign of shape: -1 stays -1 and is caught below, while -13 gives 0.
  const int n = shape % kKpiShapeCount;
  polygons = n < 0 ? TPolygonArray{} : ShapeTable(n);
}

void DrawKpiShape(int shape, TCanvas& canvas, int left, double scale, int top, TColor colour) {
  TPolygonArray polygons;
  BuildKpiShape(shape, polygons);
  TPath path;
  const auto x = [&](const TPoint& p) { return left + p.X * scale; };
  const auto y = [&](const TPoint& p) { return top + p.Y * scale; };
  for (const TPolygon& polygon : polygons) {
    path.MoveTo(x(polygon.front()), y(polygon.front()));
    for (size_t i = 1; i < polygon.size(); ++i) path.LineTo(x(polygon[i]), y(polygon[i]));
    path.Close();
  }
  if (polygons.empty()) path.Circle(left + 10 * scale, top + 10 * scale, 10 * scale);
  // The pen width is not multiplied by scale, so small shapes get relatively thicker lines.
  canvas.Selected().StrokePath(path, ColorToRGB(colour), 255, kKpiPenWidth);
}

}  // namespace kuv
