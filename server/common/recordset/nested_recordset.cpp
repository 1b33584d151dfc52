#include "server/common/recordset/nested_recordset.h"

#include <algorithm>
#include <vector>

#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
constexpr uint8_t kCopyFlags = TkuvRecordset::kFlagDefinitions;  // 1, or 3 with the size prefix
constexpr uint8_t kOwnFlags = TkuvRecordset::kFlagDefinitions | TkuvRecordset::kFlagFullDefinitions;  // 17 or 19

bool CustomSchema(const TkuvRecordset& recordset) { return recordset.Schema() && recordset.Schema()->Custom(); }

// The saved recordset as a field value; in the prefix form its size prefix
// is the field's int32 length.
void AppendSaved(TkuvRecordset& recordset, uint8_t flags, bool prefix, std::string& out) {
  if (recordset.RecordCount() == 0 && !CustomSchema(recordset)) {
    if (prefix) AppendLengthPrefixed({}, out);
    return;
  }
  TMemoryStream saved;
  recordset.SaveToStream(saved, prefix ? static_cast<uint8_t>(flags | TkuvRecordset::kFlagSizePrefix) : flags);
  out.append(reinterpret_cast<const char*>(saved.Memory()), static_cast<size_t>(saved.GetSize()));
}

struct TFieldColumn {
  char Letter;
  uint16_t Size;
  uint8_t Decimals;
};

TFieldColumn SpecOfFieldType(int32_t code, int32_t size, const std::string& name) {
  auto textSize = static_cast<uint16_t>(std::clamp(size, 0, 65535));
  switch (code) {
    case 1: case 24: return {kTypeText, textSize, 0};
    case 2: case 3: case 14: return {kTypeNumber, 8, 0};
    case 5: return {kTypeBoolean, 0, 0};
    case 6: case 8: return {kTypeNumber, 15, 7};
    case 7: return {kTypeNumber, 15, 2};
    case 9: return {kTypeDate, 10, 0};
    case 11: return {kTypeDateTime, 10, 0};
    case 15: case 30: return {kTypeBlob, 0, 0};
    case 16: case 31: return {kTypeText, 0, 0};
    case 29: return {kTypeRecord, 0, 0};
    default: throw EkuvRecordsetError("Field type not supported in output of " + name);
  }
}

std::unique_ptr<TKUVSymbolDefs> DefsFromData(IkuvData& data) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  int32_t count = data.FieldCount();
  for (int32_t i = 0; i < count; ++i) {
    std::string name = data.FieldName(i);
    TFieldColumn kind = SpecOfFieldType(data.FieldType(i), data.FieldSize(i), name);
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(kind.Letter);
    def.SetSize(kind.Size);
    def.SetDecimals(kind.Decimals);
  }
  return defs;
}

// Saves and puts back the recordset's current position.
class TKeepPosition {
 public:
  explicit TKeepPosition(TkuvRecordset& recordset) : recordset_(recordset), current_(recordset.Current()) {}
  // Nothing is pending by then, so going back cannot fail.
  ~TKeepPosition() { recordset_.GoTo(current_); }
  TKeepPosition(const TKeepPosition&) = delete;
  TKeepPosition& operator=(const TKeepPosition&) = delete;

 private:
  TkuvRecordset& recordset_;
  int32_t current_;
};
}  // namespace

void CopyRowsByName(TkuvRecordset& source, TkuvRecordset& target) {
  std::vector<int32_t> sourceField(static_cast<size_t>(target.FieldCount()));
  for (int32_t i = 0; i < target.FieldCount(); ++i) sourceField[i] = source.FieldIndex(target.FieldDef(i).Name());
  std::vector<Variant> values(sourceField.size());
  TKeepPosition keep(source);
  // Counted first: the target may be the source itself.
  int32_t rows = source.RecordCount();
  for (int32_t row = 0; row < rows; ++row) {
    source.GoTo(row);
    for (size_t i = 0; i < values.size(); ++i) values[i] = sourceField[i] < 0 ? Variant() : source.GetValueByIndex(sourceField[i]);
    target.AppendValues(values);
  }
}

void WriteNestedRecordset(const TKUVSymbolDef& field, TkuvRecordset& value, bool prefix, std::string& out) {
  const std::string& typeName = field.TypeName();
  if (typeName.empty() || AnsiSameText(value.DefinitionName(), typeName)) {
    AppendSaved(value, kOwnFlags, prefix, out);
    return;
  }
  TkuvRecordset copy;
  if (CustomSchema(value)) {
    auto schema = std::make_unique<TKUVSymbolDefs>();
    schema->Assign(*value.Schema());
    copy.SetFieldDefs(std::move(schema));
  } else {
    copy.SetDefinitionName(typeName);
  }
  CopyRowsByName(value, copy);
  AppendSaved(copy, kCopyFlags, prefix, out);
}

std::unique_ptr<TkuvRecordset> RecordsetFromData(IkuvData& data, std::string_view typeName) {
  auto recordset = std::make_unique<TkuvRecordset>();
  if (!typeName.empty()) recordset->SetDefinitionName(std::string(typeName));
  else recordset->SetFieldDefs(DefsFromData(data));
  std::vector<int32_t> sourceField(static_cast<size_t>(recordset->FieldCount()));
  for (size_t i = 0; i < sourceField.size(); ++i) {
    sourceField[i] = data.FieldIndex(recordset->FieldDef(static_cast<int32_t>(i)).Name());
  }
  std::vector<Variant> values(sourceField.size());
  for (data.First(); !data.Eof(); data.Next()) {
    for (size_t i = 0; i < values.size(); ++i) values[i] = sourceField[i] < 0 ? Variant() : data.ValueByIndex(sourceField[i]);
    recordset->AppendValues(values);
  }
  return recordset;
}

void WriteNestedData(const TKUVSymbolDef& field, IkuvData& data, bool prefix, std::string& out) {
  std::unique_ptr<TkuvRecordset> recordset = RecordsetFromData(data, field.TypeName());
  AppendSaved(*recordset, kCopyFlags, prefix, out);
}

}  // namespace kuv
