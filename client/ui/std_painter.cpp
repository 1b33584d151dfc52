/*
 * Draws the standard parts of controls by handing them to the painter that the paint manager gives
 * for a class name such as "TCustomEdit". The Paint methods pack what the painter must know into a
 * data object or a control adapter and pass it with the part's name to PaintStandardPart, which
 * paints nothing when there is no painter. The two width methods let the combo-box painter measure
 * instead and fall back to a default. DrawEditText uses no painter and writes to the device
 * context itself.
 */
#include "client/ui/std_painter.h"

#include "client/ui/paint_manager.h"
#include "client/ui/painter_data.h"
#include "platform/controls/edit.h"
#include "platform/graphics/screen.h"

namespace kuv {

namespace {

// How an edit control lays out its one line.
constexpr uint32_t kEditTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EDITCONTROL;

// The result can be null, so a caller has to test it before use.
IntfPtr<IPainter> StandardPainter(TControl* control, const char* painterName) {
  return PaintManager().GetPainter(control, {}, painterName);
}

// Paints one part with the painter of painterName; adapter: the control's
// IControl when the caller needs a particular one.
void PaintStandardPart(TControl* control, TDeviceContext* dc, const char* painterName, IInterface* data,
                       const TRect& rect, const char* part, IntfPtr<TControlAdapter> adapter = {}) {
  // Callers whose painter needs no extra state leave the adapter out and get a plain one, held
  // until Paint has returned.
  if (!adapter) adapter = IntfPtr<TControlAdapter>(new TControlAdapter(control));
  IntfPtr<IPainter> painter = StandardPainter(control, painterName);
  if (painter) painter->Paint(adapter.get(), dc, data, rect, part);
}

}  // namespace

void StdPainter::PaintComboBoxButton(TControl* control, TDeviceContext* dc, bool, bool down, const TRect& rect) {
  IntfPtr<TControlAdapter> adapter(new TControlAdapter(control));
  // The pressed state travels on the adapter, not in the data, so this very adapter has to reach
  // the painter.
  adapter->SetDown(down);
  PaintStandardPart(control, dc, "TCustomComboBox", nullptr, rect, "button", adapter);
}

void StdPainter::PaintFlatButton(TControl* button, TDeviceContext* dc, IPainterImage* image, bool,
                                 const TRect& rect) {
  // The button's image takes the place of the data object.
  PaintStandardPart(button, dc, "TFlatButton", image, rect, "");
}

void StdPainter::PaintEditBackground(TControl* control, TDeviceContext* dc, const TRect& rect) {
  PaintStandardPart(control, dc, "TCustomEdit", nullptr, rect, "background");
}

void StdPainter::PaintEditBorder(TControl* control, TDeviceContext* dc, const TRect& rect) {
  PaintStandardPart(control, dc, "TCustomEdit", nullptr, rect, "border");
}

void StdPainter::PaintComboBoxBorder(TControl* control, TDeviceContext* dc, const TRect& rect) {
  PaintStandardPart(control, dc, "TCustomComboBox", nullptr, rect, "border");
}

void StdPainter::PaintComboBoxText(TControl* control, TDeviceContext* dc, bool enabled, bool focused, int alignment,
                                   const std::string& text, const TRect& rect) {
  // Focused goes in before enabled, the reverse of this method's own parameters. Both are bool, so
  // the compiler would not notice a swap.
  IntfPtr<ITextControl> data(new TTextControl(focused, enabled, text, alignment));
  PaintStandardPart(control, dc, "TCustomComboBox", data.get(), rect, "text");
}

int StdPainter::GetComboBoxButtonWidth(TControl* control) {
  IntfPtr<IControl> adapter(new TControlAdapter(control));
  // Starts at zero so that a painter whose Measure does nothing, such as TSimplePainter, can be
  // told from one that sets Right, the width. No device context is passed, so a painter has to
  // measure without one.
  TRect rect{};
  if (IntfPtr<IPainter> painter = StandardPainter(control, "TCustomComboBox"))
    painter->Measure(adapter.get(), nullptr, nullptr, rect, "button");
  // A painter that measures nothing would leave a button nobody can click:
  // it gets the system's width of a combo-box button, a scroll bar's.
  return rect.Right > 0 ? rect.Right : Screen().ScrollBarWidth;
}

int StdPainter::GetComboBoxBorderWidth(TControl* control) {
  IntfPtr<IControl> adapter(new TControlAdapter(control));
  TRect rect{};
  if (IntfPtr<IPainter> painter = StandardPainter(control, "TCustomComboBox"))
    painter->Measure(adapter.get(), nullptr, nullptr, rect, "border");
  // Without a painter, or with one that leaves Right at 0, the border counts as 1 pixel wide.
  return rect.Right > 0 ? rect.Right : 1;
}

void StdPainter::PaintComboBoxBackground(TControl* control, TDeviceContext* dc, bool enabled, bool focused,
                                         const TRect& rect) {
  // As with the text, focused comes before enabled.
  IntfPtr<IControlStates> data(new TCommonControlStates(focused, enabled, false, false));
  PaintStandardPart(control, dc, "TCustomComboBox", data.get(), rect, "background");
}

void StdPainter::PaintDivider(TControl* divider, TDeviceContext* dc, bool expanded, bool expandable,
                              const std::string& caption, const TRect& rect) {
  // The painter gets a single data object, so the mixin joins the expanded state and the caption
  // in one. The caption goes in as not focused and enabled, with alignment 0.
  IntfPtr<IExpandableControl> data(new TDividerMixin(IntfPtr<IExpandableControl>(new TExpandableControl(expanded, expandable)),
                                                     IntfPtr<ITextControl>(new TTextControl(false, true, caption, 0))));
  PaintStandardPart(divider, dc, "TCustomPanel", data.get(), rect, "psDivider");
}

void StdPainter::PaintFlatCheckBox(TControl* checkBox, TDeviceContext* dc, bool labelless, int option1, int state,
                                   int option2, const TRect& rect, const std::string& caption) {
  // Caption and check state sit in this adapter and only the labelless flag in the data; a plain
  // adapter made by PaintStandardPart would lack them.
  IntfPtr<TControlAdapter> adapter(new TCheckBoxAdapter(checkBox, caption, option1, state, option2));
  IntfPtr<ICheckBoxData> data(new TCheckBoxData(labelless));
  PaintStandardPart(checkBox, dc, "TCustomCheckBox", data.get(), rect, "body", adapter);
}

void StdPainter::DrawEditText(TControl* control, TDeviceContext* dc, const std::string& text, const TFontState& font,
                              const TRect& rect) {
  TRect inner = rect;
  // A control without a window gets the rectangle unchanged, as no message is sent to it.
  if (control->IsWindowed()) {
    // A control that is no edit answers no margins.
    intptr_t margins = control->Perform(EM_GETMARGINS);
    int across = int16_t(margins & 0xFFFF) + 2, down = int16_t((margins >> 16) & 0xFFFF) - 1;
    // With margins of 0, across is 2 and down is -1: a rectangle of (0, 0, 100, 20) becomes (2,
    // -1, 98, 21), narrower but one pixel taller at both ends.
    inner = {rect.Left + across, rect.Top + down, rect.Right - across, rect.Bottom - down};
  }
  // Saved and restored around the call, so the caller's font and background mode survive the
  // drawing.
  dc->SaveDC();
  dc->State().BkMode = TBkMode::bmTransparent;
  dc->State().Font = font;
  dc->DrawText(text, inner, kEditTextFormat);
  dc->RestoreDC();
}

}  // namespace kuv
