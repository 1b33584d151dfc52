#include "platform/data/shown_field_text.h"

#include "platform/values/display_locale.h"

namespace kuv {

std::string ShownFieldText(TField& field, const std::string& format) {
  // A text handler of the field's own has the last word.
  if (!field.IsNumeric() || field.OnGetText) return field.DisplayText();
  // Read once: a lookup field's value is sought for each read.
  const Variant value = field.AsVariant();
  return value.IsNull() ? std::string() : ShownNumber(format, value.ToDouble());
}

std::string EditedFieldText(TField& field) {
  if (!field.IsNumeric() || field.OnGetText || field.IsNull()) return field.AsString();
  return ShownNumber({}, field.AsFloat());
}

}  // namespace kuv
