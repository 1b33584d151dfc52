/*
 * Builds the recordsets scripts work on, empty from a column list or a model's fields, or filled
 * from a rowset, a variant or saved text. Rows are wrapped in a new TkuvRecordsetData, except that
 * RowsOfData hands back an adapter it is given, so both holders then share one recordset.
 * ExpectedRows chooses between RowsOf and RowsFromSavedText by whether the value is text.
 */
#include "host/script/script_rows.h"

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "server/common/defs/distinct_column_names.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/nested_recordset.h"

namespace kuv {

void SetColumnType(TKUVSymbolDef& def, const TScriptColumn& column) {
  // A field of nested rows: the rowset interfaces add none of those.
  if (column.Type == kNestedRowsType) {
    def.SetDataType(kTypeRecord);
    return;
  }
  SetAddedFieldType(def, column.Size, column.Type);
  // A floating number keeps the scale of the exact number it reads.
  if (column.Type == kuvftFloat && column.Decimals > 0) def.SetDecimals(static_cast<uint8_t>(column.Decimals));
}

TScriptRows NewScriptRows(const std::vector<TScriptColumn>& columns) {
  std::vector<std::string> names;
  for (const TScriptColumn& c : columns) names.push_back(c.Name);
  names = DistinctColumnNames(names);  // a select may name two columns alike
  TKUVSymbolDefs added;
  // Pairs names[i] with columns[i], so the distinct names must keep the count and order of the
  // columns.
  for (size_t i = 0; i < columns.size(); ++i) SetColumnType(added.AddSymbol(names[i]), columns[i]);
  // All the columns at once: the fields are prepared once, not per column.
  auto recordset = std::make_unique<TkuvRecordset>();
  recordset->AddFieldDefs(added);
  return TScriptRows(new TkuvRecordsetData(std::move(recordset)));
}

TScriptRows NewScriptRowsLike(TkuvRecordset& model) {
  auto recordset = std::make_unique<TkuvRecordset>();
  auto schema = std::make_unique<TKUVSymbolDefs>();
  // A model without a schema gives a recordset without fields, not an error.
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
  // The pointer returned by Query lives to the end of this expression, which keeps the raw pointer
  // valid during the call.
  return RowsOfData(value.Query<IkuvData>().get());
}

TScriptRows RowsFromSavedText(const std::string& text, const std::string& recordType) {
  auto recordset = std::make_unique<TkuvRecordset>();
  // Must precede the load, which takes the fields from this type when the text has no definitions.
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
