#pragma once
// The standard look of edits, combo boxes, flat buttons, check boxes and
// group dividers: each operation wraps the control in an IControl, looks up
// the painter registered under a fixed class name and asks it to paint a
// named part, with a small object that tells the painter the control's state.
// Without a painter (one that has gone) nothing is painted.
#include <string>

#include "client/ui/painter_interfaces.h"
#include "platform/controls/control.h"

namespace kuv {

class StdPainter {
 public:
  StdPainter() = delete;

  static void PaintComboBoxButton(TControl* control, TDeviceContext* dc, bool enabled, bool down, const TRect& rect);
  static void PaintFlatButton(TControl* button, TDeviceContext* dc, IPainterImage* image, bool enabled,
                              const TRect& rect);
  static void PaintEditBackground(TControl* control, TDeviceContext* dc, const TRect& rect);
  static void PaintEditBorder(TControl* control, TDeviceContext* dc, const TRect& rect);
  static void PaintComboBoxBorder(TControl* control, TDeviceContext* dc, const TRect& rect);
  static void PaintComboBoxText(TControl* control, TDeviceContext* dc, bool enabled, bool focused, int alignment,
                                const std::string& text, const TRect& rect);
  // The right edge that the painter leaves in a zeroed rectangle for part
  // "button"; the screen's scroll-bar width when it leaves none.
  static int GetComboBoxButtonWidth(TControl* control);
  // The width of a combo box's border, which child windows stay inside: the
  // right edge the painter leaves in a zeroed rectangle for part "border",
  // one pixel (an outline) when it leaves none.
  static int GetComboBoxBorderWidth(TControl* control);
  static void PaintComboBoxBackground(TControl* control, TDeviceContext* dc, bool enabled, bool focused,
                                      const TRect& rect);
  static void PaintDivider(TControl* divider, TDeviceContext* dc, bool expanded, bool expandable,
                           const std::string& caption, const TRect& rect);
  // state: 0 unchecked, 1 checked, 2 grayed; caption: the check box's text.
  static void PaintFlatCheckBox(TControl* checkBox, TDeviceContext* dc, bool labelless, int option1, int state,
                                int option2, const TRect& rect, const std::string& caption = "");
  // Transparent text in the font; a windowed control's text is inset by its
  // edit margins (left margin + 2 across, right margin - 1 down; margins are
  // 0 where the control does not answer them).
  static void DrawEditText(TControl* control, TDeviceContext* dc, const std::string& text, const TFontState& font,
                           const TRect& rect);
};

}  // namespace kuv
