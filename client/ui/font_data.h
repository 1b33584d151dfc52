#pragma once
// TFontData: a canvas font as painters read it (IFontData).
#include <utility>

#include "client/ui/painter_interfaces.h"
#include "platform/graphics/canvas.h"

namespace kuv {

class TFontData : public TInterfacedObject, public IFontData {
 public:
  explicit TFontData(TCanvasFont font) : font_(std::move(font)) {}
  KUV_INTERFACED(TFontData, IFontData)
  void GetName(IntfPtr<IString>& name) override { name = StrToIString(font_.Name); }
  int32_t GetSize() override { return font_.Points; }
  int32_t GetStyle() override {
    return (font_.Bold ? 1 : 0) | (font_.Italic ? 2 : 0) | (font_.Underline ? 4 : 0) | (font_.StrikeOut ? 8 : 0);
  }
  TColor GetColour() override { return font_.Color; }

 private:
  TCanvasFont font_;
};

}  // namespace kuv
