#pragma once
// TGmPen: a pen of the page resources; Width is in quarter points (1/288
// inch). Record keys, in writing order:
//   "CL" integer  Color  (read default 0)
//   "SZ" integer  Width  (read default 1)
//   "ST" integer  Style  (read default 0)
//   "PM" integer  Mode   (read default 4, copy)
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/graphics/canvas.h"
#include "reports/rendering/pages/gm_value_list.h"

namespace kuv {

class TGmPen {
 public:
  // Styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 clear.
  enum : uint8_t { psSolid = 0, psDash, psDot, psDashDot, psDashDotDot, psClear };
  static constexpr uint8_t kCopyMode = 4;

  int32_t Width = 0;
  TColor Color = 0;
  uint8_t Style = 0;
  uint8_t Mode = 0;
  std::function<void()> OnChange;

  bool operator==(const TGmPen& other) const {
    return Color == other.Color && Mode == other.Mode && Style == other.Style && Width == other.Width;
  }
  size_t Hash() const;
  // Takes width, colour, style and mode and fires OnChange.
  void Assign(const TGmPen& source);
  // A canvas pen's width, colour and style; its mode is copy.
  void Assign(const TPenState& source);
  void SaveToValueList(TGmValueList& list) const;
  void LoadFromValueList(const TGmValueList& list);
  // The canvas pen at ppi pixels per inch: width round(ppi / 72 / 4 x Width);
  // a solid pen of at most one pixel is cosmetic, any other geometric with
  // square ends and mitre joins; no colour (clNone) is a clear pen.
  void ApplyTo(TCanvas& canvas, int32_t ppi) const;

  // Fires OnChange (after fields were set directly).
  void Changed();
};

}  // namespace kuv
