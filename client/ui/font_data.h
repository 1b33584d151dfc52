#pragma once
// TFontData: a canvas font as painters read it (IFontData).
#include <utility>

#include "client/ui/painter_interfaces.h"
#include "platform/graphics/canvas.h"

namespace kuv {

// The style set of IFontData: fsBold 1, fsItalic 2, fsUnderline 4, fsStrikeOut 8.
inline int32_t FontStyleBits(const TCanvasFont& font) {
  return (font.Bold ? 1 : 0) | (font.Italic ? 2 : 0) | (font.Underline ? 4 : 0) | (font.StrikeOut ? 8 : 0);
}

// The font a painter is told of (the default font for nullptr).
inline TCanvasFont CanvasFontOf(IFontData* data) {
  TCanvasFont font;
  if (!data) return font;
  IntfPtr<IString> name;
  data->GetName(name);
  if (name) font.Name = IStringToStr(name.get());
  font.Points = data->GetSize();
  const int32_t style = data->GetStyle();
  font.Bold = style & 1;
  font.Italic = style & 2;
  font.Underline = style & 4;
  font.StrikeOut = style & 8;
  font.Color = data->GetColour();
  return font;
}

class TFontData : public TInterfacedObject, public IFontData {
 public:
  explicit TFontData(TCanvasFont font) : font_(std::move(font)), name_(StrToIString(font_.Name)) {}
  KUV_INTERFACED(TFontData, IFontData)
  void GetName(IntfPtr<IString>& name) override { name = name_; }
  int32_t GetSize() override { return font_.Points; }
  int32_t GetStyle() override { return FontStyleBits(font_); }
  TColor GetColour() override { return font_.Color; }

 private:
  TCanvasFont font_;
  IntfPtr<IString> name_;  // made once: a painter asks for it at every text
};

}  // namespace kuv
