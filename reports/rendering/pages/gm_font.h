#pragma once
// TGmFont: a font of the page resources; Size in points, Angle in degrees.
// Record keys, in writing order:
//   "CL" integer   Color    (read default 0xFFFFFF)
//   "ST" string    the comma text of "b", "i", "u" for bold, italic,
//                  underline in this order; strike-out is not written (read default empty)
//   "FA" extended  Angle    (read default 0)
//   "SZ" integer   Size     (read default 10)
//   "CS" integer   Charset  (read default 1)
//   "FN" string    Name     (read default "Arial")
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/canvas.h"
#include "reports/rendering/pages/gm_value_list.h"

namespace kuv {

// The canvas font "Arial" of the given size, the page units' default face.
TCanvasFont ArialFont(int32_t points);

class TGmFont {
 public:
  enum : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

  int32_t Size = 12;
  uint8_t Style = 0;
  Extended Angle = 0;
  TColor Color = 0;
  uint8_t Charset = 1;
  std::string Name;
  std::function<void()> OnChange;

  bool operator==(const TGmFont& other) const {
    return Name == other.Name && Size == other.Size && Charset == other.Charset && Angle == other.Angle &&
           Color == other.Color && Style == other.Style;
  }
  size_t Hash() const;
  // Fires OnChange (after fields were set directly).
  void Changed() {
    if (OnChange) OnChange();
  }
  // Fires OnChange only when the angle differs.
  void SetAngle(Extended angle);
  // Takes every field; fires no OnChange.
  void Assign(const TGmFont& source);
  // Size, colour, charset, name and style of a canvas font, angle 0.
  void Assign(const TCanvasFont& source);
  void SaveToValueList(TGmValueList& list) const;
  void LoadFromValueList(const TGmValueList& list);
  // The canvas font takes colour, size, name, charset and style, and the
  // angle as an escapement of round(Angle x 10) tenths of a degree.
  void ApplyTo(TCanvas& canvas) const;
};

}  // namespace kuv
