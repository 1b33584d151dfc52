/*
 * Carries a page pen between its own fields, a value list and the canvas's pen state. One table
 * pairs page style numbers with canvas styles and serves both directions, so its order must match
 * the style enumeration. Assign announces a change through OnChange; loading from a value list
 * does not.
 */
#include "reports/rendering/pages/gm_pen.h"

#include <cmath>
#include <iterator>

#include "reports/rendering/pages/resource_hash.h"

namespace kuv {

namespace {

// The page pen's styles beside the canvas's, in the page pen's order.
constexpr TPenStyle kCanvasStyles[] = {TPenStyle::psSolid,   TPenStyle::psDash,         TPenStyle::psDot,
                                       TPenStyle::psDashDot, TPenStyle::psDashDotDot, TPenStyle::psClear};

TPenStyle CanvasPenStyle(uint8_t style) {
  // Style may come from a record, so a number beyond the table, such as 6, is drawn solid.
  return style < std::size(kCanvasStyles) ? kCanvasStyles[style] : TPenStyle::psSolid;
}

uint8_t PagePenStyle(TPenStyle style) {
  for (uint8_t i = 0; i < std::size(kCanvasStyles); ++i)
    if (kCanvasStyles[i] == style) return i;
  return TGmPen::psSolid;
}

}  // namespace

// Covers the same four fields as operator==, so equal pens hash alike; OnChange counts in neither.
size_t TGmPen::Hash() const { return HashFields(Width, Color, Style, Mode); }

void TGmPen::Assign(const TGmPen& source) {
  Width = source.Width;
  Color = source.Color;
  Style = source.Style;
  Mode = source.Mode;
  Changed();
}

void TGmPen::Assign(const TPenState& source) {
  Width = source.Width;
  Color = source.Color;
  Style = PagePenStyle(source.Style);
  Mode = kCopyMode;
  Changed();
}

void TGmPen::Changed() {
  if (OnChange) OnChange();
}

void TGmPen::SaveToValueList(TGmValueList& list) const {
  list.SetInteger("CL", Color);
  list.SetInteger("SZ", Width);
  list.SetInteger("ST", Style);
  list.SetInteger("PM", Mode);
}

void TGmPen::LoadFromValueList(const TGmValueList& list) {
  Color = list.GetInteger("CL", 0);
  Width = list.GetInteger("SZ", 1);
  Style = uint8_t(list.GetInteger("ST", psSolid));
  Mode = uint8_t(list.GetInteger("PM", kCopyMode));
}

void TGmPen::ApplyTo(TCanvas& canvas, int32_t ppi) const {
  // At 96 ppi a quarter point is a third of a pixel: Width 4 gives 1.33, rounded to 1, and Width
  // 12 gives 4.
  int width = int(std::lrint(Extended(ppi) / 72 / 4 * Width));
  TPenState& pen = canvas.Pen;
  pen.Color = Color;
  if (Color == clNone) {
    pen.Style = TPenStyle::psClear;
    return;
  }
  pen.Style = CanvasPenStyle(Style);
  pen.Geometric = !(width <= 1 && pen.Style == TPenStyle::psSolid);
  pen.Width = pen.Geometric ? width : 1;
  pen.Cap = TPenCap::pcSquare;
  pen.Join = TPenJoin::pjMiter;
}

}  // namespace kuv
