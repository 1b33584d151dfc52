#include "host/script/script_rows.h"

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "server/common/defs/distinct_column_names.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/nested_recordset.h"

namespace kuv {

namespace {
// A field as the rowset interfaces add it, but nested rows (which they do
// not add) and a floating number's decimals (the scale of an exact number).
void AddColumn(TkuvRecordset& recordset, const std::string& name, const TScriptColumn& column) {
  TKUVSymbolDef def(nullptr, kFreeKind);
  def.SetName(name);
  if (column.Type == kNestedRowsType) {
    def.SetDataType(kTypeRecord);
  } else {
    SetAddedFieldType(def, column.Size, column.Type);
    if (column.Type == kuvftFloat && column.Decimals > 0) def.SetDecimals(static_cast<uint8_t>(column.Decimals));
  }
  recordset.AddFieldDef(def);
}
}  // namespace

TScriptRows NewScriptRows(const std::vector<TScriptColumn>& columns) {
  TScriptRows rows(new TkuvRecordsetData(std::make_unique<TkuvRecordset>()));
  std::vector<std::string> names;
  for (const TScriptColumn& c : columns) names.push_back(c.Name);
  names = DistinctColumnNames(names);  // a select may name two columns alike
  for (size_t i = 0; i < columns.size(); ++i) AddColumn(rows->Recordset(), names[i], columns[i]);
  return rows;
}

TScriptRows NewScriptRowsLike(TkuvRecordset& model) {
  auto recordset = std::make_unique<TkuvRecordset>();
  auto schema = std::make_unique<TKUVSymbolDefs>();
  if (model.Schema() != nullptr) schema->Assign(*model.Schema());
  recordset->SetFieldDefs(std::move(schema));
  return TScriptRows(new TkuvRecordsetData(std::move(recordset)));
}

TScriptRows RowsOfData(IkuvData* data) {
  if (data == nullptr) return {};
  if (auto* adapter = dynamic_cast<TkuvRecordsetData*>(data)) return TScriptRows(adapter);
  return TScriptRows(new TkuvRecordsetData(RecordsetFromData(*data, "")));
}

TScriptRows RowsOf(const Variant& value) {
  if (!value.IsInterface()) return {};
  return RowsOfData(value.Query<IkuvData>().get());
}

TScriptRows RowsFromSavedText(const std::string& text, const std::string& recordType) {
  auto recordset = std::make_unique<TkuvRecordset>();
  if (!recordType.empty()) recordset->SetDefinitionName(recordType);
  TMemoryStream bytes(text);
  recordset->LoadFromStream(bytes, true, TkuvRecordset::TStreamOrigin::Outside);
  return TScriptRows(new TkuvRecordsetData(std::move(recordset)));
}

TScriptRows ExpectedRows(const Variant& value, const std::string& recordType) {
  if (!value.IsText()) return RowsOf(value);
  try {
    return RowsFromSavedText(value.ToString(), recordType);
  } catch (const Exception&) {
    return {};  // an ordinary text
  }
}

}  // namespace kuv
