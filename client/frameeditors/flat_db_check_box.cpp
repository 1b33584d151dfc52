/*
 * Binds a check box to a field. FieldState turns the field's value into one of three states and
 * UpdateData does the reverse, while the input handlers ask the link to edit before the state may
 * change.
 */
#include "client/frameeditors/flat_db_check_box.h"

#include "platform/data/field.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// Whether text is one of the ";"-separated items, ignoring case.
bool IsCheckBoxItem(const std::string& text, const std::string& items) {
  size_t start = 0;
  for (;;) {
    size_t end = items.find(';', start);
    // With items "S;Sim" and text "sim", "S" fails, start moves to 2 and "Sim" matches. For the
    // last item end is npos, and substr cuts the length to what remains.
    if (AnsiSameText(text, std::string_view(items).substr(start, end - start))) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

std::string FirstCheckBoxItem(const std::string& items) { return items.substr(0, items.find(';')); }

}  // namespace

TFlatDBCheckBox::TFlatDBCheckBox() {
  SetState(TCheckBoxState::cbUnchecked);
  link_.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
  link_.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
}

// The same field text may mean another state under the new list, so the state is worked out again.
void TFlatDBCheckBox::SetValueChecked(const std::string& value) {
  valueChecked_ = value;
  DataChange();
}

void TFlatDBCheckBox::SetValueUnchecked(const std::string& value) {
  valueUnchecked_ = value;
  DataChange();
}

TCheckBoxState TFlatDBCheckBox::FieldState() {
  TField* field = link_.Field();
  if (!field) return TCheckBoxState::cbUnchecked;
  // Null is tested before the type, so a null Boolean shows grayed and not unchecked.
  if (field->IsNull()) return TCheckBoxState::cbGrayed;
  if (field->DataType() == TFieldType::ftBoolean)
    return field->AsBoolean() ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
  const std::string text = field->AsString();
  // The checked list is searched first and wins when a text is in both.
  if (IsCheckBoxItem(text, valueChecked_)) return TCheckBoxState::cbChecked;
  if (IsCheckBoxItem(text, valueUnchecked_)) return TCheckBoxState::cbUnchecked;
  return TCheckBoxState::cbGrayed;
}

void TFlatDBCheckBox::UpdateData() {
  TField* field = link_.Field();
  if (!field) return;
  if (State() == TCheckBoxState::cbGrayed) return field->Clear();
  if (field->DataType() == TFieldType::ftBoolean) return field->SetAsBoolean(Checked());
  // Saving can change the spelling: with "S;Sim" a field that held "Sim" is stored as "S" when the
  // checked state is written.
  field->SetAsString(FirstCheckBoxItem(Checked() ? valueChecked_ : valueUnchecked_));
}

void TFlatDBCheckBox::WndProc(TMessage& message) {
  if (message.Msg == CM_GETDATALINK) {
    message.Result = reinterpret_cast<intptr_t>(&link_);
    return;
  }
  TFlatCheckBox::WndProc(message);
}

// Toggling edits the record: without an editable record nothing changes.
void TFlatDBCheckBox::Click() {
  if (!link_.Edit()) return;
  TFlatCheckBox::Click();
  // Reported after the toggle, when the box already holds the new state.
  link_.Modified();
}

void TFlatDBCheckBox::KeyDown(uint16_t& key, TShiftState shift) {
  if (key != VK_SPACE) return TFlatCheckBox::KeyDown(key, shift);
  // Without an editable record the space key stops here and never reaches the base class, so the
  // box cannot toggle.
  if (!link_.Edit()) return;
  TFlatCheckBox::KeyDown(key, shift);
  link_.Modified();
}

void TFlatDBCheckBox::KeyPress(char& key) {
  TFlatCheckBox::KeyPress(key);
  if (key == char(VK_BACK) || key == ' ') {
    link_.Edit();
  } else if (key == char(VK_ESCAPE)) {
    // Escape gives up the pending change and takes the field's value again.
    link_.Reset();
  }
}

void TFlatDBCheckBox::DoExit() {
  try {
    // A failed write keeps the user on the box: the focus comes back, the exception goes on and
    // the base exit is skipped.
    link_.UpdateRecord();
  } catch (...) {
    SetFocus();
    throw;
  }
  TFlatCheckBox::DoExit();
}

}  // namespace kuv
