#pragma once
// TField: one column of a dataset. Its value lives in the dataset's record
// buffers and is read and written through the dataset (GetFieldData,
// SetFieldData) in the field's native form, which is the recordsets' stored
// form of the same type:
//
//   type                                   bytes (DataSize)
//   ftString                               characters, NUL-ended (Size + 1)
//   ftSmallint, ftWord, ftBoolean          int16 (Boolean: nonzero is true)
//   ftInteger, ftAutoInc                   int32
//   ftFloat, ftCurrency, ftBCD             double
//   ftDate                                 int32 day number (0001-01-01 = 1), int32 0
//   ftTime                                 int32 0, int32 milliseconds since midnight
//   ftDateTime                             double: day number x 86 400 000 + ms
//   ftMemo, ftBlob, ftDataSet              none: read through blob streams
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/data/field_type.h"
#include "platform/values/variant.h"

namespace kuv {

class TDataSet;
class TStream;

enum class TFieldKind : uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc };
enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TBlobStreamMode : uint8_t { bmRead, bmWrite, bmReadWrite };

class TField {
 public:
  using TFieldNotifyEvent = std::function<void(TField& sender)>;
  // Gives the display text (displayText) or the edit text of the field.
  using TFieldGetTextEvent = std::function<void(TField& sender, std::string& text, bool displayText)>;
  using TFieldSetTextEvent = std::function<void(TField& sender, const std::string& text)>;

  TField(TDataSet& dataSet, std::string fieldName, TFieldType dataType, int32_t size, TFieldKind kind);
  virtual ~TField() = default;
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  // ---- identity ---------------------------------------------------------------
  TDataSet& DataSet() const { return data_set_; }
  const std::string& FieldName() const { return field_name_; }
  TFieldType DataType() const { return data_type_; }
  TFieldKind FieldKind() const { return field_kind_; }
  // The cursor's number of the field: 1-based; 0 for fields the cursor does not know.
  int32_t FieldNo() const { return field_no_; }
  void SetFieldNo(int32_t value) { field_no_ = value; }
  // Place in the dataset's field list.
  int32_t Index() const;
  void SetIndex(int32_t index);
  int32_t Size() const { return size_; }
  void SetSize(int32_t value) { size_ = value; }
  // Bytes of the native form (table above).
  int32_t DataSize() const;
  // Position in the dataset's calculated area (calculated and lookup fields).
  int32_t Offset() const { return offset_; }
  void SetOffset(int32_t value) { offset_ = value; }
  bool Calculated() const { return field_kind_ == TFieldKind::fkCalculated || field_kind_ == TFieldKind::fkLookup; }
  bool IsBlob() const;
  // Blobs and nested data sets: their bytes live in blob streams, not in the record buffer.
  bool ValueInStream() const { return IsBlob() || data_type_ == TFieldType::ftDataSet; }
  bool IsNumeric() const;
  // The class name of the framework's field for the data type ("TIntegerField").
  std::string ClassName() const;

  // ---- members ----------------------------------------------------------------
  // The label shown for the field; the field name while none is set.
  const std::string& DisplayLabel() const { return display_label_.empty() ? field_name_ : display_label_; }
  void SetDisplayLabel(std::string text) { display_label_ = std::move(text); }
  bool Visible = true;
  bool Required = false;
  bool ReadOnly = false;
  bool Currency = false;
  // How displays align the value: numbers to the right unless set.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment value) { alignment_ = value; }
  // Characters a display needs: the size of strings, 10 for others, unless set.
  int32_t DisplayWidth() const;
  void SetDisplayWidth(int32_t value) { display_width_ = value; }
  std::string DefaultExpression;
  std::string CustomConstraint;
  std::string ConstraintErrorMessage;
  std::string DisplayFormat;
  std::string EditMask;
  // Characters an editor accepts; all of them by default, for numbers the digits and signs.
  std::bitset<256> ValidChars;
  bool IsValidChar(char c) const { return ValidChars.test(static_cast<uint8_t>(c)); }

  // Lookup fields: the value of LookupResultField in the row of LookupDataSet
  // whose LookupKeyFields equal this dataset's KeyFields.
  TDataSet* LookupDataSet = nullptr;
  std::string KeyFields;
  std::string LookupKeyFields;
  std::string LookupResultField;
  // Nested data set fields: the dataset that shows the nested rows.
  TDataSet* NestedDataSet = nullptr;

  TFieldNotifyEvent OnChange;
  TFieldGetTextEvent OnGetText;
  // Takes text an editor wrote in place of storing it.
  TFieldSetTextEvent OnSetText;

  // ---- value ------------------------------------------------------------------
  bool IsNull();
  // The native form into dest (DataSize bytes); false for a null.
  bool GetData(void* dest);
  // Stores the native form; nullptr stores null.
  void SetData(const void* source);
  void Clear() { SetData(nullptr); }
  Variant AsVariant();
  void SetAsVariant(const Variant& value);
  std::string AsString();
  void SetAsString(const std::string& value) { SetAsVariant(Variant(value)); }
  // What an editor's text does: OnSetText; else a number as a user types it
  // (typed_number.h), raising "Valor inválido para <label>: '<text>' não é
  // um número" for a text it cannot read; else SetAsString.
  void SetText(const std::string& text);
  int32_t AsInteger();
  void SetAsInteger(int32_t value) { SetAsVariant(Variant(value)); }
  double AsFloat();
  void SetAsFloat(double value) { SetAsVariant(Variant(value)); }
  bool AsBoolean();
  // Virtual: a tick column hears of a value before it is stored.
  virtual void SetAsBoolean(bool value) { SetAsVariant(Variant(value)); }
  double AsDateTime();
  void SetAsDateTime(double value) { SetAsVariant(Variant::FromDate(value)); }
  // The text shown: OnGetText, else the display format for numbers, else AsString.
  std::string DisplayText();
  // Called by the dataset when the field's value changed.
  void Change() {
    if (OnChange) OnChange(*this);
  }

 private:
  Variant NativeToVariant(const std::string& bytes) const;
  std::string VariantToNative(const Variant& value) const;
  Variant LookupValue();
  Variant BlobValue();
  void SetBlobValue(const Variant& value);

  TDataSet& data_set_;
  std::string field_name_;
  TFieldType data_type_;
  int32_t size_;
  TFieldKind field_kind_;
  int32_t field_no_ = 0;
  int32_t offset_ = 0;
  std::string display_label_;
  std::optional<TAlignment> alignment_;
  int32_t display_width_ = -1;
};

}  // namespace kuv
