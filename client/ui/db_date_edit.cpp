#include "client/ui/db_date_edit.h"

#include "platform/data/field.h"
#include "platform/text/cp1252.h"
#include "platform/values/sys_locale.h"

namespace kuv {

EDateEditError::EDateEditError()
    : Exception(std::string(
          "Esta data não é válida. Digite uma data válida ou pressione ESC para cancelar a alteração"_w)) {}

TDBDateEdit::TDBDateEdit() {
  SetReadOnly(true);  // until the link edits
  link_.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
  link_.OnEditingChange = [this](TFieldDataLink&) { SetReadOnly(!link_.Editing()); };
  link_.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
}

void TDBDateEdit::Loaded() {
  TDateEdit::Loaded();
  DataChange();
}

// While focused the date shows without separators, as on entering; an
// unchanged text is left alone, so that typing over the selection goes on
// when the first key puts the dataset into edit mode.
void TDBDateEdit::DataChange() {
  TField* field = link_.Field();
  std::string text = !field || field->IsNull() ? std::string() : FormatDateTime(EditFormat(), field->AsDateTime());
  if (Focused()) std::erase(text, DateSeparator());
  if (text != Text()) Reformat(text);
}

void TDBDateEdit::UpdateData() {
  TField* field = link_.Field();
  if (!field) return;
  if (Text().empty()) return field->Clear();
  // A date that does not parse is refused rather than written as today.
  TDateTime date;
  if (!TryStrToDate(CompletedText(), date)) throw EDateEditError();
  try {
    const std::string text = FormatDateTime(EditFormat(), date);
    field->SetAsString(text);
    Reformat(text);
  } catch (const std::exception&) {
    throw EDateEditError();
  }
}

void TDBDateEdit::WndProc(TMessage& message) {
  if (message.Msg == CM_GETDATALINK) {
    message.Result = reinterpret_cast<intptr_t>(&link_);
    return;
  }
  TDateEdit::WndProc(message);
}

void TDBDateEdit::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  link_.Edit();
  TDateEdit::MouseDown(button, shift, x, y);
}

void TDBDateEdit::KeyPressHook(char& key) {
  if (key != char(VK_ESCAPE)) {
    link_.Edit();
    return;
  }
  link_.Reset();
  SelectAll();
  key = 0;
}

void TDBDateEdit::KeyDownHook(uint16_t& key, TShiftState shift) {
  if (key == VK_DELETE || (key == VK_INSERT && (shift & ssShift))) link_.Edit();
}

void TDBDateEdit::EnterHook() {
  if (SysLocale().FarEast && link_.CanModify()) SetReadOnly(false);
}

void TDBDateEdit::ExitHook() {
  TField* field = link_.Field();
  if (!field || field->AsString() == Text()) return;
  try {
    link_.UpdateRecord();
  } catch (...) {
    const std::string typed = Text();  // entering again would take its separators out
    if (CanFocus()) SetFocus();
    Reformat(typed);
    SelectAll();
    throw;
  }
}

void TDBDateEdit::ChangeHook() {
  if (!Reformatting()) link_.Modified();
}

void TDBDateEdit::DateSelected(TDateTime date) {
  link_.Edit();
  TDateEdit::DateSelected(date);
  ExitHook();
}

}  // namespace kuv
