#include "server/common/recordset/recordset_data.h"

#include <algorithm>

#include "platform/values/number_format.h"
#include "server/common/defs/field_type.h"
#include "server/common/recordset/interface_stream.h"
#include "server/common/recordset/nested_recordset.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
// Names separated by ";" (blanks around them dropped).
std::vector<std::string> NameList(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = std::min(text.find(';', start), text.size());
    std::string name = text.substr(start, end - start);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

// The join options: bit 0 keeps the records of either side that find no match.
constexpr int32_t kJoinKeepUnmatched = 1;

struct TAddedField {
  char Letter;
  uint16_t Size;
  uint8_t Decimals;
};

TAddedField AddedFieldOf(int32_t type, int32_t size) {
  switch (type) {
    case kuvftString: return {kTypeText, static_cast<uint16_t>(std::clamp(size, 1, 65535)), 0};
    case kuvftInteger: return {kTypeNumber, 8, 0};
    case kuvftBoolean: return {kTypeBoolean, 0, 0};
    case kuvftFloat: return {kTypeNumber, 15, 7};
    case kuvftDate: return {kTypeDate, 10, 0};
    case kuvftDateTime: return {kTypeDateTime, 10, 0};
    case kuvftBlob: return {kTypeBlob, 0, 0};
    case kuvftMemo: return {kTypeText, 0, 0};
    default: throw Exception(UnsupportedFieldTypeText(type));
  }
}
}  // namespace

void SetAddedFieldType(TKUVSymbolDef& def, int32_t size, int32_t type) {
  const TAddedField added = AddedFieldOf(type, size);
  def.SetDataType(added.Letter);
  def.SetSize(added.Size);
  def.SetDecimals(added.Decimals);
}

TkuvRecordsetData::TkuvRecordsetData(std::unique_ptr<TkuvRecordset> recordset)
    : owned_(std::move(recordset)), recordset_(owned_.get()) {}

TkuvRecordsetData::TkuvRecordsetData(TkuvRecordset& recordset) : recordset_(&recordset) {}

TkuvRecordsetData::~TkuvRecordsetData() = default;

int32_t TkuvRecordsetData::IndexOrRaise(const std::string& field) {
  int32_t index = recordset_->FieldIndex(field);
  if (index < 0) recordset_->GetValue(field);  // raises the recordset's field-name error
  return index;
}

// ---- IkuvData --------------------------------------------------------------------

int32_t TkuvRecordsetData::FieldCount() { return recordset_->FieldCount(); }

int32_t TkuvRecordsetData::FieldType(int32_t index) {
  const TFieldLayout& field = recordset_->FieldLayout(index);
  switch (field.Kind) {
    case TValueKind::Integer: return kuvftInteger;
    case TValueKind::Float:
    case TValueKind::Money: return kuvftFloat;
    case TValueKind::Date: return kuvftDate;
    case TValueKind::Time:
    case TValueKind::DateTime: return kuvftDateTime;
    case TValueKind::Boolean: return kuvftBoolean;
    case TValueKind::Text: return kuvftString;
    case TValueKind::Long:
      if (field.Letter == kTypeRecord) return static_cast<int32_t>(TFieldType::ftDataSet);
      return field.Letter == kTypeText ? kuvftMemo : kuvftBlob;
    case TValueKind::Raw: return 0;
  }
  return 0;
}

IntfPtr<IkuvData> TkuvRecordsetData::NestedRowset(const std::string& field) {
  int32_t index = recordset_->FieldIndex(field);
  if (index < 0 || !IsNestedRowset(index)) {
    throw Exception(NotARowsetFieldText(field, recordset_->DefinitionName()));
  }
  return IntfPtr<IkuvData>(new TkuvRecordsetData(recordset_->GetNestedRecordset(field)));
}

Variant TkuvRecordsetData::ValueByIndex(int32_t index) {
  if (recordset_->IsNull(index)) return Variant::Null();
  const TFieldLayout& field = recordset_->FieldLayout(index);
  if (field.Letter == kTypeRecord) return Variant(NestedRowset(recordset_->FieldDef(index).Name()));
  Variant value = recordset_->GetValueByIndex(index);
  if (!IsLongKind(field.Kind)) return value;
  return Variant(BytesToStream(value.IsEmpty() ? std::string() : std::string(value.RawText())));
}

Variant TkuvRecordsetData::Value(const std::string& field) { return ValueByIndex(IndexOrRaise(field)); }

std::string TkuvRecordsetData::FieldText(const std::string& field) {
  int32_t index = IndexOrRaise(field);
  Variant value = recordset_->GetValueByIndex(index);
  if (value.IsEmpty()) return {};
  TValueKind kind = recordset_->FieldLayout(index).Kind;
  if (kind == TValueKind::Float || kind == TValueKind::Money) return FloatToStr(value.ToDouble());
  return value.ToString();
}

void TkuvRecordsetData::First() { recordset_->First(); }

std::string TkuvRecordsetData::Position() { return std::to_string(recordset_->Current()); }

void TkuvRecordsetData::GoTo(const std::string& position) { recordset_->GoTo(StrToInt(position)); }

std::string TkuvRecordsetData::FieldName(int32_t index) { return recordset_->FieldDef(index).Name(); }

int32_t TkuvRecordsetData::FieldIndex(const std::string& field) { return recordset_->FieldIndex(field); }

bool TkuvRecordsetData::Eof() { return recordset_->Eof(); }

void TkuvRecordsetData::Next() { recordset_->Next(); }

int32_t TkuvRecordsetData::FieldSize(int32_t index) {
  const TKUVSymbolDef& def = recordset_->FieldDef(index);
  return def.DataType() == kTypeText ? def.Size() : 0;
}

bool TkuvRecordsetData::IsNestedRowset(int32_t index) { return recordset_->FieldDef(index).DataType() == kTypeRecord; }

// ---- IkuvWriteData ------------------------------------------------------------------

void TkuvRecordsetData::SetField(const std::string& field, const Variant& value) { recordset_->SetValue(field, value); }

void TkuvRecordsetData::SetFieldByIndex(int32_t index, const Variant& value) {
  recordset_->SetValueByIndex(index, value);
}

void TkuvRecordsetData::Append() { recordset_->Append(); }

void TkuvRecordsetData::PostEdit() { recordset_->Update(); }

void TkuvRecordsetData::Delete() { recordset_->Delete(); }

void TkuvRecordsetData::Post() {
  if (recordset_->Appending()) recordset_->PostNew();
  else recordset_->Update();
}

int32_t TkuvRecordsetData::RowCount() { return recordset_->RecordCount(); }

std::string TkuvRecordsetData::RowsetName() { return recordset_->DefinitionName(); }

std::string TkuvRecordsetData::AsText() { return recordset_->SaveToString(); }

void TkuvRecordsetData::Sort(const std::string& fields) { recordset_->Extension().Sort(NameList(fields)); }

void TkuvRecordsetData::Distinct(const std::string& fields) { recordset_->Extension().Distinct(NameList(fields)); }

void TkuvRecordsetData::AppendRows(IkuvData* other) {
  if (!other) return;
  // A recordset's own adapter (this one included) is read through its recordset.
  if (auto* own = dynamic_cast<TkuvRecordsetData*>(other)) {
    CopyRowsByName(own->Recordset(), *recordset_);
    return;
  }
  std::vector<int32_t> sourceField(static_cast<size_t>(recordset_->FieldCount()));
  for (size_t i = 0; i < sourceField.size(); ++i) {
    sourceField[i] = other->FieldIndex(recordset_->FieldDef(static_cast<int32_t>(i)).Name());
  }
  std::vector<Variant> values(sourceField.size());
  for (other->First(); !other->Eof(); other->Next()) {
    for (size_t i = 0; i < values.size(); ++i) values[i] = sourceField[i] < 0 ? Variant() : other->ValueByIndex(sourceField[i]);
    recordset_->AppendValues(values);
  }
}

void TkuvRecordsetData::Reset() { recordset_->Reset(); }

bool TkuvRecordsetData::Locate(const std::vector<std::string>& fields, int32_t, const std::vector<Variant>& values) {
  return recordset_->Extension().Locate(fields, values);
}

void TkuvRecordsetData::Load(IStream* stream) {
  if (!stream) return;
  TMemoryStream saved(ReadWholeStream(*stream));
  recordset_->LoadFromStream(saved, true);
}

std::string TkuvRecordsetData::Filter() { return recordset_->Extension().FilterText(); }

void TkuvRecordsetData::SetFilter(const std::string& filter) { recordset_->Extension().SetFilter(filter); }

IntfPtr<IkuvWriteData> TkuvRecordsetData::Join(IkuvData* other, const std::vector<std::string>& left,
                                               const std::vector<std::string>& right, int32_t options) {
  if (left.size() != right.size()) throw Exception(JoinLengthText());
  if (!other) return IntfPtr<IkuvWriteData>(this);
  std::unique_ptr<TkuvRecordset> copy;
  auto* own = dynamic_cast<TkuvRecordsetData*>(other);
  // The other side is sorted by the join: a recordset of this adapter's kind
  // is joined itself, any other data set as a copy of its rows.
  if (!own) copy = RecordsetFromData(*other, "");
  TkuvRecordset& rightSide = own ? own->Recordset() : *copy;
  bool keepUnmatched = (options & kJoinKeepUnmatched) != 0;
  return IntfPtr<IkuvWriteData>(
      new TkuvRecordsetData(recordset_->Extension().Join(rightSide, left, right, keepUnmatched)));
}

IntfPtr<IkuvWriteData> TkuvRecordsetData::JoinOnNames(IkuvData* other, const std::vector<std::string>& fields,
                                                      int32_t options) {
  return Join(other, fields, fields, options);
}

IntfPtr<IkuvWriteData> TkuvRecordsetData::AppendRowsAndReturn(IkuvData* other) {
  AppendRows(other);
  return IntfPtr<IkuvWriteData>(this);
}

IntfPtr<IkuvWriteData> TkuvRecordsetData::SetFilterAndReturn(const std::string& filter) {
  SetFilter(filter);
  return IntfPtr<IkuvWriteData>(this);
}

IntfPtr<IkuvWriteData> TkuvRecordsetData::SortAndReturn(const std::vector<std::string>& fields) {
  recordset_->Extension().Sort(fields);
  return IntfPtr<IkuvWriteData>(this);
}

IntfPtr<IkuvWriteData> TkuvRecordsetData::DistinctAndReturn(const std::vector<std::string>& fields) {
  recordset_->Extension().Distinct(fields);
  return IntfPtr<IkuvWriteData>(this);
}

void TkuvRecordsetData::SortByText(const std::string& fields) { Sort(fields); }

void TkuvRecordsetData::DistinctByText(const std::string& fields) { Distinct(fields); }

void TkuvRecordsetData::AddField(const std::string& name, const std::string& caption, int32_t size, int32_t type) {
  TKUVSymbolDef def(nullptr, kFreeKind);
  def.SetName(name);
  SetAddedFieldType(def, size, type);
  def.SetCaption(caption);
  recordset_->AddFieldDef(def);
}

}  // namespace kuv
