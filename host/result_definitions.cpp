#include "host/result_definitions.h"

#include <vector>

#include "host/host_output.h"
#include "host/host_request.h"
#include "host/script/conformed_rows.h"
#include "host/script/script_rows.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/entry/host_interfaces.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/tag_bag.h"

namespace kuv {

namespace {
// Appends every row to result, its fields taken from the columns (-1: none), converted.
void CopyRows(TkuvRecordset& rows, const std::vector<int32_t>& columns, TkuvRecordset& result) {
  for (rows.First(); !rows.Eof(); rows.Next()) {
    result.Append();
    for (int32_t i = 0; i < result.FieldCount(); ++i)
      if (int32_t column = columns[static_cast<size_t>(i)]; column >= 0 && !rows.IsNull(column))
        result.SetFieldFromVariant(i, rows.GetValueByIndex(column));
    result.PostNew();
  }
  result.First();
}

bool IsFloatingNumber(const TKUVSymbolDef& def) { return def.DataType() == kTypeNumber && def.Decimals() > 0; }

// Rows a lone select made in the definitions already (no field added to them).
bool InResultDefinitions(TkuvRecordset& rows, const std::string& method) {
  return rows.ResultDefinitions() && rows.Schema() != nullptr && rows.Schema()->Count() == rows.FieldCount() &&
         AnsiSameText(rows.DefinitionName(), method);
}
}  // namespace

std::unique_ptr<TkuvRecordset> ConformToRequestedDefinitions(TkuvRecordset& rows, const std::string& requested) {
  TKUVSymbolDefs wanted;
  TMemoryStream chunk(requested);
  wanted.LoadFromStream(chunk, true, 2);
  auto defs = std::make_unique<TKUVSymbolDefs>();
  std::vector<int32_t> columns;
  for (int32_t i = 0; i < rows.FieldCount(); ++i) {
    const TKUVSymbolDef& own = rows.FieldDef(i);
    const int at = wanted.IndexOf(own.Name());
    // The column keeps its own name: the rows' spelling is what the caller reads.
    TKUVSymbolDef& def = defs->AddSymbol(own.Name());
    def.Assign(at >= 0 ? wanted.GetItem(at) : own, false);
    // A caller asks for a floating number without knowing an exact column's
    // scale: the column keeps its decimals (a sum of money keeps its cents).
    if (IsFloatingNumber(def) && IsFloatingNumber(own)) def.SetDecimals(own.Decimals());
    columns.push_back(i);
  }
  auto result = std::make_unique<TkuvRecordset>();
  result->SetFieldDefs(std::move(defs));
  CopyRows(rows, columns, *result);
  return result;
}

bool WantsDynamicResult(const TkuvTagBag& tags) { return tags.GetTag(kDynamicResultTag) == "1"; }

void DescribeDynamicOutput(const THostRequest& request, THostOutput& output) {
  if (!WantsDynamicResult(request.Tags())) return;
  IntfPtr<IkuvData> rows = output.ResultRows();
  if (!rows) return;
  TkuvRecordset& recordset = RowsOfData(rows.get())->Recordset();
  TKUVSymbolDefs* schema = recordset.Schema();
  if (schema == nullptr || !schema->GetName().empty()) return;
  schema->SetDefName(request.Method());
  for (int i = 0; i < schema->Count(); ++i) {
    TKUVSymbolDef& def = schema->GetItem(i);
    if (def.Flags & kSymbolMergedExtra) def.Flags |= kSymbolVisible;
  }
}

void ConformTransactionOutput(const THostRequest& request, THostOutput& output) {
  if (WantsDynamicResult(request.Tags())) return;
  IntfPtr<IkuvData> rows = output.ResultRows();
  if (!rows) return;
  TkuvRecordset& recordset = RowsOfData(rows.get())->Recordset();
  if (InResultDefinitions(recordset, request.Method())) return;
  if (TScriptRows conformed = ConformToResultDefinitions(recordset, request.Method())) output.SetResult(conformed.get());
}

void ConformRequestedOutput(const THostRequest& request, THostOutput& output) {
  const std::string requested = request.Tags().GetTag(kRequestedResultTag);
  if (requested.empty()) return;
  IntfPtr<IkuvData> rows = output.ResultRows();
  if (!rows) return;
  output.SetResult(IntfPtr<IkuvData>(new TkuvRecordsetData(
                       ConformToRequestedDefinitions(RowsOfData(rows.get())->Recordset(), requested)))
                       .get());
}

}  // namespace kuv
