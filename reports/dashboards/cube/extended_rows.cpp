/*
 * Copies a recordset row by row into a new schema, letting one callback alter the fields and
 * another complete each row.
 */
#include "reports/dashboards/cube/extended_rows.h"

#include <algorithm>

#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

std::unique_ptr<TkuvRecordset> ExtendedRows(TkuvRecordset& source, const TSchemaChange& schema, const TRowChange& row) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  // Source fields go in first and in order, so index f means the same field on both sides; schema
  // must keep them in place and add new ones after them.
  for (int32_t f = 0; f < source.FieldCount(); ++f) defs->AddSymbol(source.FieldDef(f).Name()).AssignFrom(source.FieldDef(f), false);
  schema(*defs);
  auto copy = std::make_unique<TkuvRecordset>();
  copy->SetFieldDefs(std::move(defs));
  std::vector<Variant> values(static_cast<size_t>(copy->FieldCount()));
  for (source.First(); !source.Eof(); source.Next()) {
    // The buffer is reused, so added columns would otherwise start with the previous row's values.
    std::fill(values.begin(), values.end(), Variant::Null());
    for (int32_t f = 0; f < source.FieldCount(); ++f) values[size_t(f)] = source.GetValueByIndex(f);
    row(source, values);
    copy->AppendValues(values);
  }
  copy->First();
  return copy;
}

}  // namespace kuv
