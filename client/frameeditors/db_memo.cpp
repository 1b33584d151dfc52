/*
 * Extends the data edit to several lines: it handles Enter, pasted text and painting itself and
 * leaves the other keys to TDBEdit.
 */
#include "client/frameeditors/db_memo.h"

namespace kuv {

void TDBMemo::WndProc(TMessage& message) {
  TDBEdit::WndProc(message);
  // Added after the base call, which keeps the flags already in the result.
  if (message.Msg == WM_GETDLGCODE) message.Result |= DLGC_WANTALLKEYS;
}

void TDBMemo::KeyPress(char& key) {
  if (key != '\r') return TDBEdit::KeyPress(key);
  // Edit comes first because entering edit mode lifts the read-only state tested next.
  DataLink().Edit();
  if (!ReadOnly()) SetSelText("\r\n");
  key = 0;
}

void TDBMemo::PasteText(const std::string& text) {
  if (!ReadOnly()) SetSelText(text);
}

void TDBMemo::Paint() {
  TCanvas& canvas = Canvas();
  PaintBackground(canvas);
  TRect client = ClientRect();
  TRect area{client.Left + LeftMargin(), client.Top + formatTop_, client.Right - RightMargin(), client.Bottom};
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.DrawText(Text(), area, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
}

}  // namespace kuv
