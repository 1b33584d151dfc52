/*
 * Ties an edit control to a field through link_, whose callbacks bring the field's text in, follow
 * the editing state and write the text back. Keys, cut and paste ask the link to edit before the
 * base class handles them, so that read-only is already lifted when the text changes.
 */
#include "client/frameeditors/db_edit.h"

#include "platform/data/field.h"

namespace kuv {

TDBEdit::TDBEdit() {
  SetReadOnly(true);  // until the link edits
  link_.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
  link_.OnEditingChange = [this](TFieldDataLink&) { SetReadOnly(!link_.Editing()); };
  link_.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
}

std::string TDBEdit::EditMask() const {
  TField* field = link_.Field();
  return field ? field->EditMask : std::string();
}

// An unchanged text is left alone, so that typing goes on when the first
// key puts the record into edit mode.
void TDBEdit::DataChange() {
  TField* field = link_.Field();
  std::string text = field ? field->AsString() : std::string();
  if (text == Text()) return;
  // Tells Change that this text comes from the field, so it is not reported to the link as the
  // user's modification.
  showing_ = true;
  SetText(text);
  showing_ = false;
}

void TDBEdit::UpdateData() {
  if (TField* field = link_.Field()) field->SetAsString(Text());
}

void TDBEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_GETDATALINK: message.Result = reinterpret_cast<intptr_t>(&link_); return;
    case WM_PASTE:
    case WM_CUT: link_.Edit(); break;
    default: break;
  }
  TCustomEdit::WndProc(message);
}

void TDBEdit::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_DELETE) link_.Edit();
  TCustomEdit::KeyDown(key, shift);
}

void TDBEdit::KeyPress(char& key) {
  if (key == char(VK_ESCAPE)) {
    link_.Reset();
    SelectAll();
    key = 0;
    return;
  }
  // The unsigned cast lets characters above 127, such as accented letters, count as printable.
  if (uint8_t(key) >= 32 || key == char(VK_BACK) || key == '\r') link_.Edit();
  TCustomEdit::KeyPress(key);
}

void TDBEdit::DoExit() {
  try {
    link_.UpdateRecord();
  } catch (...) {
    // When the write fails, the focus returns here with the text selected, and the exception goes
    // on; the base exit is not run.
    SelectAll();
    SetFocus();
    throw;
  }
  TCustomEdit::DoExit();
}

void TDBEdit::Change() {
  if (!showing_) link_.Modified();
  TCustomEdit::Change();
}

}  // namespace kuv
