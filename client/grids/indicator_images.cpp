/*
 * Draws the small black row markers of the grid's indicator column with canvas calls, each placed
 * relative to the given point. The arrow and dot helpers are shared, so the combined marker is
 * built from the same shapes as the single ones.
 */
#include "client/grids/indicator_images.h"

#include "client/grids/custom_hl_grid.h"

namespace kuv {

const char* const kIndicatorImageNames[5] = {"HL_GRD_GARROW", "HL_GRD_EDIT", "HL_GRD_INSERT", "HL_GRD_MULTIDOT",
                                             "HL_GRD_MULTIARROW"};

namespace {

void IndicatorArrow(TCanvas& canvas, TPoint at) {
  // A triangle pointing right, with its tip at (7, 5) from the origin.
  canvas.Polygon({{at.X + 2, at.Y + 1}, {at.X + 7, at.Y + 5}, {at.X + 2, at.Y + 9}});
}

void IndicatorDot(TCanvas& canvas, TPoint at, int32_t left) {
  canvas.Ellipse({at.X + left, at.Y + 3, at.X + left + 4, at.Y + 7});
}

}  // namespace

void DrawIndicatorImage(TCanvas& canvas, TIndicatorImage image, TPoint at) {
  // The caller's pen colour and brush are overwritten and not put back.
  canvas.Pen.Color = clBlack;
  canvas.Brush = {clBlack, TBrushStyle::bsSolid};
  switch (image) {
    case TIndicatorImage::Arrow: return IndicatorArrow(canvas, at);
    case TIndicatorImage::Edit:  // an I-beam
      canvas.MoveTo(at.X + 3, at.Y + 1), canvas.LineTo(at.X + 8, at.Y + 1);
      canvas.MoveTo(at.X + 5, at.Y + 1), canvas.LineTo(at.X + 5, at.Y + 9);
      canvas.MoveTo(at.X + 3, at.Y + 9), canvas.LineTo(at.X + 8, at.Y + 9);
      return;
    case TIndicatorImage::Insert:  // an asterisk
      canvas.MoveTo(at.X + 5, at.Y + 1), canvas.LineTo(at.X + 5, at.Y + 10);
      canvas.MoveTo(at.X + 1, at.Y + 5), canvas.LineTo(at.X + 10, at.Y + 5);
      canvas.MoveTo(at.X + 2, at.Y + 2), canvas.LineTo(at.X + 9, at.Y + 9);
      canvas.MoveTo(at.X + 8, at.Y + 2), canvas.LineTo(at.X + 1, at.Y + 9);
      return;
    case TIndicatorImage::MultiDot: return IndicatorDot(canvas, at, 3);
    case TIndicatorImage::MultiArrow:
      // Moved 3 to the right, the arrow spans 5 to 10 and leaves room for the dot, which spans 0
      // to 4.
      IndicatorArrow(canvas, {at.X + 3, at.Y});
      return IndicatorDot(canvas, at, 0);
  }
}

}  // namespace kuv
