/*
 * Moves a column's value between the native bytes of the dataset's record buffers and variants,
 * numbers and text. Reads go through AsVariant, which has three sources: a search in another
 * dataset, a blob stream, or GetData followed by NativeToVariant. The typed setters end in
 * SetAsVariant, which fills a blob stream or hands VariantToNative's bytes to SetData. Those two
 * conversions must stay inverse to each other and agree with DataSize on length and offsets. No
 * value is kept here, so a repeated read asks the dataset again.
 */
#include "platform/data/field.h"

#include <cmath>
#include <cstring>

#include "platform/core/stream.h"
#include "platform/data/data_set.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"
#include "platform/values/typed_number.h"
#include "platform/values/value_errors.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {
// Day number (0001-01-01 = 1) of the platform's day 0, 1899-12-30.
constexpr int32_t kDateDelta = 693594;
constexpr double kMsPerDay = 86400000.0;

// Copies with memcpy because the bytes need not be aligned for T. Nothing is checked: at +
// sizeof(T) must lie within the string.
template <class T>
T ReadAs(const std::string& bytes, size_t at = 0) {
  T value{};
  std::memcpy(&value, bytes.data() + at, sizeof(T));
  return value;
}

// Overwrites in place and does not grow the string, so it must already have its full DataSize.
template <class T>
void WriteAs(std::string& bytes, T value, size_t at = 0) {
  std::memcpy(bytes.data() + at, &value, sizeof(T));
}
}  // namespace

TField::TField(TDataSet& dataSet, std::string fieldName, TFieldType dataType, int32_t size, TFieldKind kind)
    : data_set_(dataSet), field_name_(std::move(fieldName)), data_type_(dataType), size_(size), field_kind_(kind) {
  // Accepts all 256 characters first; a numeric type then starts again from an empty set, so the
  // list below is complete for numbers.
  ValidChars.set();
  if (IsNumeric()) {
    ValidChars.reset();
    for (char c : std::string_view("0123456789+-Ee.,")) ValidChars.set(static_cast<uint8_t>(c));
  }
  Currency = dataType == TFieldType::ftCurrency;
}

// A result of 0 means there is no native form, and AsVariant then gives null without asking the
// dataset, as for ftBytes.
int32_t TField::DataSize() const {
  switch (data_type_) {
    // A size of 20 takes 21 bytes, the last one for the closing NUL.
    case TFieldType::ftString: return size_ + 1;
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean: return 2;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc: return 4;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return 8;
    default: return 0;
  }
}

bool TField::IsBlob() const {
  return data_type_ == TFieldType::ftBlob || data_type_ == TFieldType::ftMemo || data_type_ == TFieldType::ftOraBlob ||
         data_type_ == TFieldType::ftOraClob;
}

bool TField::IsNumeric() const {
  switch (data_type_) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: return true;
    default: return false;
  }
}

bool TField::GetData(void* dest) { return data_set_.GetFieldData(*this, dest); }

void TField::SetData(const void* source) {
  // Null empties the blob stream that holds the bytes.
  if (!source && ValueInStream()) return SetBlobValue(Variant::Null());
  data_set_.SetFieldData(*this, source);
}

bool TField::IsNull() {
  // Being null is a matter of the search result here, so this costs a whole lookup.
  if (field_kind_ == TFieldKind::fkLookup) return LookupValue().IsNull();
  if (ValueInStream()) return BlobValue().IsNull();
  // A null destination asks only whether there is a value; no bytes are copied.
  return !GetData(nullptr);
}

Variant TField::AsVariant() {
  // Tested before the stream case, because a lookup field may be declared with a blob type and its
  // value still comes from the other dataset.
  if (field_kind_ == TFieldKind::fkLookup) return LookupValue();
  if (ValueInStream()) return BlobValue();
  int32_t size = DataSize();
  if (size == 0) return Variant::Null();
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!GetData(bytes.data())) return Variant::Null();
  return NativeToVariant(bytes);
}

void TField::SetAsVariant(const Variant& value) {
  if (ValueInStream()) {
    SetBlobValue(value);
    return;
  }
  // Null and empty variants both store null, so VariantToNative is not called for them.
  if (value.IsNull() || value.IsEmpty()) {
    SetData(nullptr);
    return;
  }
  std::string bytes = VariantToNative(value);
  SetData(bytes.data());
}

Variant TField::NativeToVariant(const std::string& bytes) const {
  switch (data_type_) {
    // Going through c_str ends the text at its first NUL and drops the padding behind it.
    case TFieldType::ftString: return Variant(std::string(bytes.c_str()));
    case TFieldType::ftSmallint:
    case TFieldType::ftWord: return Variant(static_cast<int32_t>(ReadAs<int16_t>(bytes)));
    case TFieldType::ftBoolean: return Variant(ReadAs<int16_t>(bytes) != 0);
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc: return Variant(ReadAs<int32_t>(bytes));
    case TFieldType::ftCurrency: return Variant::FromCurrency(ReadAs<double>(bytes));
    case TFieldType::ftFloat:
    case TFieldType::ftBCD: return Variant(ReadAs<double>(bytes));
    // Day number 693595 less 693594 gives 1, which is 1899-12-31.
    case TFieldType::ftDate: return Variant::FromDate(ReadAs<int32_t>(bytes) - kDateDelta);
    // The milliseconds sit in the second int32, hence offset 4: 43200000 / 86400000 gives 0.5,
    // noon.
    case TFieldType::ftTime: return Variant::FromDate(ReadAs<int32_t>(bytes, 4) / kMsPerDay);
    // 59926564800000 / 86400000 is 693594.5, and less the delta 0.5: noon of day 0.
    case TFieldType::ftDateTime: return Variant::FromDate(ReadAs<double>(bytes) / kMsPerDay - kDateDelta);
    default: return Variant::Null();
  }
}

std::string TField::VariantToNative(const Variant& value) const {
  // The zero fill matters: it supplies the closing NUL of strings and the zero half of the date
  // and time forms.
  std::string bytes(static_cast<size_t>(DataSize()), '\0');
  switch (data_type_) {
    case TFieldType::ftString: {
      std::string text = value.ToString();
      // Longer text is cut without an error, which keeps the copy inside the buffer and its last
      // byte a NUL: with size 3, "abcd" is stored as "abc".
      if (static_cast<int32_t>(text.size()) > size_) text.resize(static_cast<size_t>(size_));
      std::memcpy(bytes.data(), text.data(), text.size());
      break;
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftWord: WriteAs<int16_t>(bytes, static_cast<int16_t>(value.ToInt())); break;
    // True is written as -1, all sixteen bits set, while reading takes any nonzero value as true.
    case TFieldType::ftBoolean: WriteAs<int16_t>(bytes, value.ToBool() ? -1 : 0); break;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc: WriteAs<int32_t>(bytes, value.ToInt()); break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: WriteAs<double>(bytes, value.ToDouble()); break;
    case TFieldType::ftDate:
      // Floor goes down for days before day 0 as well: -0.25 becomes -1 and is stored as 693593,
      // where a plain cast would give day 0.
      WriteAs<int32_t>(bytes, static_cast<int32_t>(std::floor(value.ToDate())) + kDateDelta);
      break;
    case TFieldType::ftTime: {
      double date = value.ToDate();
      // Only the fraction above the floor counts: 1.25 leaves 0.25, stored as 21600000 ms.
      WriteAs<int32_t>(bytes, static_cast<int32_t>(std::llround((date - std::floor(date)) * kMsPerDay)), 4);
      break;
    }
    case TFieldType::ftDateTime:
      // Rounding to whole milliseconds removes the noise of binary day fractions: 1.25 becomes
      // 693595.25 days, stored as 59926629600000.
      WriteAs<double>(bytes, std::round((value.ToDate() + kDateDelta) * kMsPerDay));
      break;
    default: break;
  }
  return bytes;
}

// Takes the key values from this dataset's current row and searches anew on each call; without a
// LookupDataSet the value is null.
Variant TField::LookupValue() {
  if (!LookupDataSet) return Variant::Null();
  Variant keys = data_set_.FieldValues(KeyFields);
  return LookupDataSet->Lookup(LookupKeyFields, keys, LookupResultField);
}

Variant TField::BlobValue() {
  std::unique_ptr<TStream> stream = data_set_.CreateBlobStream(*this, TBlobStreamMode::bmRead);
  int64_t size = stream->GetSize();
  // A stream of length 0 reads as null, so a blob field cannot tell empty text from null.
  if (size <= 0) return Variant::Null();
  std::string bytes(static_cast<size_t>(size), '\0');
  // Makes the read independent of where the dataset left the new stream's position.
  stream->SetPosition(0);
  stream->ReadBuffer(bytes.data(), size);
  return Variant(std::move(bytes));
}

void TField::SetBlobValue(const Variant& value) {
  std::unique_ptr<TStream> stream = data_set_.CreateBlobStream(*this, TBlobStreamMode::bmWrite);
  std::string bytes = value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
  // Drops the old content first; otherwise 3 bytes written over 10 would leave the old tail of 7.
  // For a null nothing follows, and BlobValue then reads null.
  stream->SetSize(0);
  stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

int32_t TField::Index() const { return data_set_.FieldIndex(*this); }
void TField::SetIndex(int32_t index) { data_set_.SetFieldIndex(*this, index); }

std::string TField::AsString() {
  // A string field's characters, up to their NUL, without a variant between.
  if (data_type_ == TFieldType::ftString && field_kind_ != TFieldKind::fkLookup) {
    std::string text(static_cast<size_t>(DataSize()), '\0');
    if (text.empty() || !GetData(text.data())) return {};
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  Variant value = AsVariant();
  if (value.IsNull()) return {};
  // The field's own type picks the format, since dates, times and date-times all arrive as date
  // variants.
  switch (data_type_) {
    case TFieldType::ftDate: return DateToStr(value.ToDate());
    case TFieldType::ftTime: return TimeToStr(value.ToDate());
    case TFieldType::ftDateTime: return DateTimeToStr(value.ToDate());
    case TFieldType::ftBoolean: return value.ToBool() ? "True" : "False";
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: return FloatToStr(value.ToDouble());
    default: return value.ToString();
  }
}

namespace {

bool IsWholeNumber(TFieldType type) {
  return type == TFieldType::ftSmallint || type == TFieldType::ftInteger || type == TFieldType::ftWord ||
         type == TFieldType::ftAutoInc;
}

}  // namespace

void TField::SetText(const std::string& text) {
  if (OnSetText) return OnSetText(*this, text);
  if (!IsNumeric() || text.empty()) return SetAsString(text);
  const bool whole = IsWholeNumber(data_type_);
  const std::optional<double> value = ReadTypedNumber(text);
  // Whole-number types refuse a fraction instead of cutting it: 2.5 raises for an ftInteger field,
  // while 2.0 passes.
  if (!value || (whole && *value != std::trunc(*value)))
    throw EConvertError(std::string("Valor inválido para "_w) + DisplayLabel() + ": '" + text + "' " +
                        std::string(whole ? "não é um número inteiro"_w : "não é um número"_w));
  SetAsVariant(whole ? Variant(static_cast<int64_t>(*value)) : Variant(*value));
}

// Null reads as 0; a caller that must tell the two apart has to ask IsNull.
int32_t TField::AsInteger() {
  Variant value = AsVariant();
  return value.IsNull() ? 0 : value.ToInt();
}

double TField::AsFloat() {
  Variant value = AsVariant();
  return value.IsNull() ? 0.0 : value.ToDouble();
}

bool TField::AsBoolean() {
  Variant value = AsVariant();
  return !value.IsNull() && value.ToBool();
}

// Null gives 0.0, which is also the valid date 1899-12-30.
double TField::AsDateTime() {
  Variant value = AsVariant();
  return value.IsNull() ? 0.0 : value.ToDate();
}

std::string TField::DisplayText() {
  std::string text;
  if (OnGetText) {
    // The handler starts from an empty text, not the default one, so a handler that leaves it
    // alone shows nothing. It must not call DisplayText on the same field, which would call it
    // again without end.
    OnGetText(*this, text, true);
    return text;
  }
  if (IsNumeric() && !DisplayFormat.empty()) {
    Variant value = AsVariant();
    // Null shows as blank rather than as a formatted zero.
    return value.IsNull() ? std::string() : FormatFloat(DisplayFormat, value.ToDouble());
  }
  return AsString();
}

std::string TField::ClassName() const {
  switch (data_type_) {
    case TFieldType::ftString: return "TStringField";
    case TFieldType::ftSmallint: return "TSmallintField";
    case TFieldType::ftInteger: return "TIntegerField";
    case TFieldType::ftWord: return "TWordField";
    case TFieldType::ftBoolean: return "TBooleanField";
    case TFieldType::ftFloat: return "TFloatField";
    case TFieldType::ftCurrency: return "TCurrencyField";
    case TFieldType::ftBCD: return "TBCDField";
    case TFieldType::ftDate: return "TDateField";
    case TFieldType::ftTime: return "TTimeField";
    case TFieldType::ftDateTime: return "TDateTimeField";
    case TFieldType::ftBytes: return "TBytesField";
    case TFieldType::ftVarBytes: return "TVarBytesField";
    case TFieldType::ftAutoInc: return "TAutoIncField";
    case TFieldType::ftBlob: return "TBlobField";
    case TFieldType::ftMemo: return "TMemoField";
    case TFieldType::ftWideString: return "TWideStringField";
    case TFieldType::ftReference: return "TReferenceField";
    case TFieldType::ftDataSet: return "TDataSetField";
    // Types without a name of their own, ftOraBlob and ftOraClob among them, come out as the base
    // class.
    default: return "TField";
  }
}

TAlignment TField::Alignment() const {
  // The optional tells "not set" from a left alignment set on purpose, so a number can be shown on
  // the left.
  if (alignment_) return *alignment_;
  return IsNumeric() ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
}

int32_t TField::DisplayWidth() const {
  // Any negative width means "not set"; a width of 0 is kept as given.
  if (display_width_ >= 0) return display_width_;
  return data_type_ == TFieldType::ftString ? size_ : 10;
}

}  // namespace kuv
