/*
 * Keeps a lookup's key value in step with its bound field. Changes of the field arrive through
 * dataLink_ and a user's choice through SelectKeyValue; both end in SetKeyValue, which calls the
 * virtual KeyValueChanged.
 */
#include "client/frameeditors/db_lookup_control.h"

#include "platform/data/field.h"

namespace kuv {

std::string ListFieldName(const std::string& names, int32_t index) {
  size_t start = 0;
  for (int32_t i = 0; i < index; ++i) {
    start = names.find(';', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  // For "A;B" and index 1, start is 2 and no further ";" is found; the huge length that results is
  // cut by substr to the end, giving "B".
  return names.substr(start, names.find(';', start) - start);
}

TDBLookupControl::TDBLookupControl() {
  SetColor(clWindow);
  SetTabStop(true);
  dataLink_.OnDataChange = [this](TFieldDataLink&) { FieldChanged(); };
  listLink_.OnDataEvent = [this](TDataLink&, TDataEvent, intptr_t) { Invalidate(); };
}

void TDBLookupControl::SetKeyValue(const Variant& value) {
  keyValue_ = value;
  KeyValueChanged();
}

bool TDBLookupControl::CanModify() {
  return ListDataSet() && !readOnly_ && (!dataLink_.DataSource() || dataLink_.CanModify());
}

void TDBLookupControl::SelectKeyValue(const Variant& value) {
  // The field is written only if the link enters edit mode; without a field only the key value
  // changes.
  if (TField* field = dataLink_.Field(); field && !readOnly_ && dataLink_.Edit()) field->SetAsVariant(value);
  SetKeyValue(value);
}

void TDBLookupControl::FieldChanged() {
  TField* field = dataLink_.Field();
  SetKeyValue(field ? field->AsVariant() : Variant::Null());
}

void TDBLookupControl::WndProc(TMessage& message) {
  if (message.Msg == CM_GETDATALINK) {
    message.Result = reinterpret_cast<intptr_t>(&dataLink_);
    return;
  }
  TCustomControl::WndProc(message);
}

}  // namespace kuv
