#include "reports/rendering/pages/gm_pen.h"

#include <cmath>

#include "reports/rendering/pages/resource_hash.h"

namespace kuv {

namespace {

TPenStyle CanvasPenStyle(uint8_t style) {
  switch (style) {
    case TGmPen::psDash: return TPenStyle::psDash;
    case TGmPen::psDot: return TPenStyle::psDot;
    case TGmPen::psDashDot: return TPenStyle::psDashDot;
    case TGmPen::psDashDotDot: return TPenStyle::psDashDotDot;
    case TGmPen::psClear: return TPenStyle::psClear;
    default: return TPenStyle::psSolid;
  }
}

}  // namespace

size_t TGmPen::Hash() const { return HashFields(Width, Color, Style, Mode); }

void TGmPen::Assign(const TGmPen& source) {
  Width = source.Width;
  Color = source.Color;
  Style = source.Style;
  Mode = source.Mode;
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
  Mode = uint8_t(list.GetInteger("PM", 4));
}

void TGmPen::ApplyTo(TCanvas& canvas, int32_t ppi) const {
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
