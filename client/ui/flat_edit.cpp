/*
 * Draws an edit in layers: the painters' background, the text, then border and hint. WndProc hands
 * WM_PAINT to PaintMessage, which picks a route from the message's WParam, the control state and
 * paintingBuffer_. A screen paint passes through that handler a second time, so that TEdit draws
 * its text into the buffer. Changes of text, focus, hint or border style only ask for a repaint.
 */
#include "client/ui/flat_edit.h"

#include "client/ui/std_painter.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/text/ansi_case.h"

namespace kuv {

void TFlatEdit::SetEmptyText(const std::string& text) {
  emptyText_ = text;
  Redraw();
}

void TFlatEdit::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  Redraw();
}

void TFlatEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: return PaintMessage(message);
    case WM_ERASEBKGND: message.Result = 1; return;
    // A printed window (a composed screen, a picture of a form) shows the edit as a snapshot does.
    case WM_PRINTCLIENT:
      if (message.WParam) PaintCopy(*reinterpret_cast<TDeviceContext*>(message.WParam));
      return;
    case WM_GETDLGCODE:
      TEdit::WndProc(message);
      // The inherited handler has to answer first, since these bits are cleared from its result.
      message.Result &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
      return;
    case WM_CANCELMODE:
      TEdit::WndProc(message);
      if (OnCancelMode) OnCancelMode(this);
      return;
    default: break;
  }
  TEdit::WndProc(message);
}

void TFlatEdit::KeyPress(char& key) {
  if (key == '\r' || key == '\n') {
    if (OnValidade) OnValidade(this);
    // Zeroing the key, which is passed by reference, tells the caller it is used up; returning
    // before TEdit sees it keeps a line break out of the text.
    key = 0;
    return;
  }
  TEdit::KeyPress(key);
}

void TFlatEdit::DoEnter() {
  TEdit::DoEnter();
  // Selects whatever the AutoSelect setting says.
  SelectAll();
  Redraw();
}

void TFlatEdit::DoExit() {
  TEdit::DoExit();
  Redraw();
}

void TFlatEdit::Change() {
  TEdit::Change();
  Redraw();
}

void TFlatEdit::BoundsChanged() {
  TEdit::BoundsChanged();
  Invalidate();
}

void TFlatEdit::PasteText(const std::string& text) { TEdit::PasteText(AnsiUpperCase(text)); }

void TFlatEdit::PaintMessage(TMessage& message) {
  if (!message.WParam) return PaintBuffered();
  auto& dc = *reinterpret_cast<TDeviceContext*>(message.WParam);
  if (ControlState() & csPaintCopy) return PaintCopy(dc);
  // This is the nested paint from PaintBuffered: the background is already in the buffer, and the
  // border and hint follow on the window, so only TEdit's own drawing is wanted here.
  if (paintingBuffer_) return TEdit::WndProc(message);
  // A picture of a window that holds the edit (PaintTo of a menu or a panel)
  // shows the edit as the screen's buffered paint does; a borderless edit
  // lies on its holder's background.
  if (borderStyle_ == TFormBorderStyle::bsSingle) StdPainter::PaintEditBackground(this, &dc, ClientRect());
  TEdit::WndProc(message);
  PaintOverText(dc, ClientRect());
}

void TFlatEdit::PaintOverText(TDeviceContext& dc, const TRect& client) {
  if (borderStyle_ == TFormBorderStyle::bsSingle) StdPainter::PaintEditBorder(this, &dc, client);
  PaintEmptyText(dc, client);
}

void TFlatEdit::PaintBuffered() {
  TPaintStruct paint;
  TDeviceContext* dc = BeginPaint(paint);
  if (dc) {
    TRect client = ClientRect();
    TCairoDC buffer(client.Width(), client.Height());
    StdPainter::PaintEditBackground(this, &buffer, client);
    paintingBuffer_ = true;
    // Perform handles the message before it returns, so the flag is set just for this nested
    // paint. Without it PaintMessage would draw the background, border and hint into the buffer as
    // well.
    Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&buffer));
    paintingBuffer_ = false;
    dc->CopyRect(buffer, client, {0, 0});
    // Comes after the copy, which covers the whole client area and would wipe out a border or hint
    // drawn earlier.
    PaintOverText(*dc, client);
  }
  EndPaint(paint);
}

void TFlatEdit::PaintEmptyText(TDeviceContext& dc, const TRect& client) {
  if (emptyText_.empty() || !Text().empty()) return;
  // Saved and restored so that the hint's font, colour and background mode do not leak into the
  // caller's later drawing.
  dc.SaveDC();
  dc.State().BkMode = TBkMode::bmTransparent;
  dc.State().Font = Canvas().Font;
  dc.State().TextColor = clBtnShadow;
  // A 120x21 client leaves the hint 114x15, clear of the two-pixel border.
  TRect hint{client.Left + 3, client.Top + 3, client.Right - 3, client.Bottom - 3};
  dc.DrawText(emptyText_, hint, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  dc.RestoreDC();
}

void TFlatEdit::PaintCopy(TDeviceContext& dc) {
  TRect client = ClientRect();
  StdPainter::PaintEditBackground(this, &dc, client);
  StdPainter::DrawEditText(this, &dc, Text(), Canvas().Font, client);
  PaintOverText(dc, client);
}

}  // namespace kuv
