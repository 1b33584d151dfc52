/*
 * Keeps a brush's colour and style, compares and stores them, and hands them to a canvas.
 */
#include "reports/rendering/pages/gm_brush.h"

#include "reports/rendering/pages/resource_hash.h"

namespace kuv {

// Covers the same fields as operator==, so equal brushes hash alike.
size_t TGmBrush::Hash() const { return HashFields(Color, Style); }

void TGmBrush::Assign(const TGmBrush& source) {
  Color = source.Color;
  Style = source.Style;
  Changed();
}

void TGmBrush::Assign(const TCanvasBrush& source) {
  Color = source.Color;
  Style = source.Style == TBrushStyle::bsClear ? bsClear : bsSolid;
  Changed();
}

void TGmBrush::Changed() {
  if (OnChange) OnChange();
}

void TGmBrush::SaveToValueList(TGmValueList& list) const {
  list.SetInteger("CL", Color);
  list.SetInteger("ST", Style);
}

// Does not fire OnChange. A record without "ST" gives a solid brush, though a newly made one is
// clear.
void TGmBrush::LoadFromValueList(const TGmValueList& list) {
  Color = list.GetInteger("CL", clWhite);
  Style = uint8_t(list.GetInteger("ST", bsSolid));
}

void TGmBrush::ApplyTo(TCanvas& canvas) const {
  canvas.Brush.Color = Color;
  // Hatched styles of the class library have no counterpart here: they fill solid.
  canvas.Brush.Style = Color == clNone || Style == bsClear ? TBrushStyle::bsClear : TBrushStyle::bsSolid;
}

}  // namespace kuv
