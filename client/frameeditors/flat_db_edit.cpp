/*
 * Handles paste itself instead of leaving it to the base edit. WM_PASTE first asks the data link
 * to edit, because Paste gives up while the control is read-only, and the base class never sees
 * that message. Both paint methods hand the flat look to shared painters.
 */
#include "client/frameeditors/flat_db_edit.h"

#include "client/frameeditors/edit_mask.h"
#include "client/frameeditors/flat_edit_face.h"
#include "client/frameeditors/frame_unit.h"
#include "platform/graphics/clipboard.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// Letters are the characters that have a case (accented ones too).
bool IsMaskedPasteChar(char c) {
  const std::string s(1, c);
  return c == ' ' || (c >= '0' && c <= '9') || AnsiUpperCase(s) != AnsiLowerCase(s);
}

}  // namespace

void TFlatDBEdit::WndProc(TMessage& message) {
  if (AnswerFilterKeys(message, keepCase_)) return;
  if (message.Msg == WM_PASTE) {
    DataLink().Edit();
    return Paste();
  }
  TDBEdit::WndProc(message);
}

void TFlatDBEdit::KeyPress(char& key) {
  if (key == '\r' || key == '\n' || key == '\t') {
    key = 0;
    return;
  }
  TDBEdit::KeyPress(key);
}

void TFlatDBEdit::Paste() {
  if (ReadOnly()) return;
  SetSelText("");
  TClipboard& clipboard = TClipboard::Instance();
  if (!clipboard.Open(this)) return;
  std::string text = clipboard.HasFormat(this, TClipboardFormat::cfText) ? clipboard.GetText(this) : "";
  if (const std::string mask = EditMask(); !mask.empty()) {
    // With the mask ">LL-000;0;_" the text "sp/12" loses its slash here and the mask turns "sp12"
    // into "SP-12_".
    std::erase_if(text, [](char c) { return !IsMaskedPasteChar(c); });
    text = FormatMaskText(mask, text);
    clipboard.Clear(this);
    clipboard.SetText(this, text);
  }
  clipboard.Close(this);
  if (!keepCase_) {
    // The cast keeps accented characters: where char is signed they are negative and would count
    // as below 32.
    std::erase_if(text, [](char c) { return uint8_t(c) < 32; });
    text = AnsiUpperCase(text);
  }
  SetSelText(text);
}

void TFlatDBEdit::Paint() {
  TDBEdit::Paint();
  PaintFlatEditBorder(*this, Canvas());
}

void TFlatDBEdit::PaintBackground(TCanvas& canvas) { PaintFlatEditBackground(*this, canvas); }

}  // namespace kuv
