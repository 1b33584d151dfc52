/*
 * Carries out the value access of an extension's field and the rule that ties visibility to the
 * visible expression. Each value method goes through Field(), which raises when the data set has
 * no such field, and text is converted between the extension's UTF-16 and the frame's code page
 * 1252 on the way.
 */
#include "client/methodframe/extensions/field_adapter.h"

#include "platform/data/field.h"
#include "platform/text/cp1252.h"

namespace kuv {

std::u16string TFieldAdapter::Wide(const std::string& text) { return Cp1252ToUtf16(text); }
std::string TFieldAdapter::Narrow(const std::u16string& text) { return Utf16ToCp1252(text); }

TField& TFieldAdapter::Field() {
  // The name comes from the copy, so a name set through SetName shows up in this message.
  if (!field_) throw Exception("Field " + info_.Name + " is not a field of the data set");
  return *field_;
}

std::u16string TFieldAdapter::GetFieldName() { return Wide(Field().FieldName()); }
void TFieldAdapter::SetAsBoolean(bool value) { Field().SetAsBoolean(value); }
// The integer counts ten-thousandths: 125000 stands for 12.5.
void TFieldAdapter::SetAsCurrency(int64_t value) { Field().SetAsVariant(Variant::FromCurrency(value)); }
void TFieldAdapter::SetAsDateTime(double value) { Field().SetAsDateTime(value); }
void TFieldAdapter::SetAsFloat(double value) { Field().SetAsFloat(value); }
void TFieldAdapter::SetAsInteger(int32_t value) { Field().SetAsInteger(value); }
void TFieldAdapter::SetAsString(const std::u16string& value) { Field().SetAsString(Narrow(value)); }
bool TFieldAdapter::GetAsBoolean() { return Field().AsBoolean(); }
int64_t TFieldAdapter::GetAsCurrency() { return Field().AsVariant().ToCurrency(); }
double TFieldAdapter::GetAsDateTime() { return Field().AsDateTime(); }
double TFieldAdapter::GetAsFloat() { return Field().AsFloat(); }
int32_t TFieldAdapter::GetAsInteger() { return Field().AsInteger(); }
std::u16string TFieldAdapter::GetAsString() { return Wide(Field().AsString()); }

void TFieldAdapter::SetVisible(bool value) {
  // A field with a visible expression stays visible; the expression decides.
  info_.Visible = value || !info_.VisibleExpression.empty();
}

void TFieldAdapter::SetVisibleExpression(const std::u16string& value) {
  info_.VisibleExpression = Narrow(value);
  // An empty expression leaves Visible as it was. To hide a field that has an expression, clear
  // the expression first and then call SetVisible(false); in the other order the field stays
  // visible.
  if (!info_.VisibleExpression.empty()) info_.Visible = 1;
}

}  // namespace kuv
