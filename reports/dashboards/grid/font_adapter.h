#pragma once
// TFontAdapter: IFontData over a font it does not own (the font of the
// paint in progress).
#include "client/ui/painter_interfaces.h"
#include "platform/graphics/canvas.h"

namespace kuv {

class TFontAdapter : public TInterfacedObject, public IFontData {
 public:
  explicit TFontAdapter(const TCanvasFont* font) : font_(font) {}
  KUV_INTERFACED(TFontAdapter, IFontData)
  void GetName(IntfPtr<IString>& name) override;
  int32_t GetSize() override { return font_ ? font_->Points : 0; }
  int32_t GetStyle() override;
  TColor GetColour() override { return font_ ? font_->Color : clNone; }

 private:
  const TCanvasFont* font_;
};

}  // namespace kuv
