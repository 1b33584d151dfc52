#pragma once
// TPlainPainter: the toolkit's own look of the standard parts, used when no
// style library provides a painter. Edits and combo boxes get a white face
// (button face when disabled) inside a sunken two-pixel border; combo and
// date buttons a raised face with a drop arrow, sunken while pressed; a
// combo box's text its alignment, in the highlight colours while focused;
// a check box the toolkit's check glyph with its caption beside it; a flat
// button the picture it is given; grid cells the look of grid_cell_painter.h. Parts of other controls (pagers, panels,
// link bars) are left to those controls' own painters.
#include "client/ui/simple_painter.h"

namespace kuv {

class TPlainPainter : public TBuiltInPainter {
 public:
  // The width of a combo or date button.
  static constexpr int kButtonWidth = 17;
  // The gap between a check box's glyph and its caption.
  static constexpr int kCaptionGap = 4;

  void Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) override;
  // The width of the sunken border.
  static constexpr int kBorderWidth = 2;

  // "button": the button's width in rect.Right; "border": the border's.
  void Measure(IControl* control, TDeviceContext* dc, IInterface* data, TRect& rect, const char* part) override;
};

}  // namespace kuv
