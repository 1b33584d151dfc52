/*
 * Runs the field's handler, if one is set, ahead of the base store, so a handler that throws
 * prevents the store.
 */
#include "client/methodinput/selection_field.h"

namespace kuv {

TSelectionField::TSelectionField(TDataSet& dataSet, std::string fieldName)
    : TField(dataSet, std::move(fieldName), TFieldType::ftBoolean, 0, TFieldKind::fkCalculated) {}

void TSelectionField::SetAsBoolean(bool value) {
  if (BeforeValueChange) BeforeValueChange(*this, value);
  TField::SetAsBoolean(value);
}

}  // namespace kuv
