#pragma once
// TGmBrush: a brush of the page resources. Record keys, in writing order:
//   "CL" integer  Color  (read default 0xFFFFFF)
//   "ST" integer  Style  (read default 0)
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/graphics/canvas.h"
#include "reports/rendering/pages/gm_value_list.h"

namespace kuv {

class TGmBrush {
 public:
  enum : uint8_t { bsSolid = 0, bsClear = 1 };

  TColor Color = clWhite;
  uint8_t Style = bsClear;
  std::function<void()> OnChange;

  bool operator==(const TGmBrush& other) const { return Color == other.Color && Style == other.Style; }
  size_t Hash() const;
  // Takes colour and style and fires OnChange.
  void Assign(const TGmBrush& source);
  void Assign(const TCanvasBrush& source);
  void SaveToValueList(TGmValueList& list) const;
  void LoadFromValueList(const TGmValueList& list);
  // The canvas brush takes the colour and style; no colour (clNone) is clear.
  void ApplyTo(TCanvas& canvas) const;

  // Fires OnChange (after fields were set directly).
  void Changed();
};

}  // namespace kuv
