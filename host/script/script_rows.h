#pragma once
// The rows of scripts are the system's recordsets (TkuvRecordset), shared by
// reference through their host rowset adapter (TkuvRecordsetData): named
// result sets, rowset parameters, nested rowsets and the result of a run. A
// rowset held in a variant is an IkuvData interface.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/interface.h"
#include "platform/values/variant.h"
#include "server/common/defs/field_type.h"
#include "server/common/entry/host_interfaces.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"

namespace kuv {

using TScriptRows = IntfPtr<TkuvRecordsetData>;

// The field type of a column of nested rows.
constexpr int32_t kNestedRowsType = static_cast<int32_t>(TFieldType::ftDataSet);

struct TScriptColumn {
  std::string Name;
  int32_t Type = kuvftString;  // the host's field type code; 29 for nested rows
  int32_t Size = 0;            // characters of a text field
  int32_t Decimals = 0;        // of a floating number: its exact scale; 0 the default
};

// The definition's type as a field of the column.
void SetColumnType(TKUVSymbolDef& def, const TScriptColumn& column);
// A recordset without rows with these fields; a repeated name is numbered
// as DistinctColumnNames does.
TScriptRows NewScriptRows(const std::vector<TScriptColumn>& columns);
// A recordset without rows with the fields of another.
TScriptRows NewScriptRowsLike(TkuvRecordset& model);
// The rows of a rowset; one that is no recordset is copied into one. Null for null.
TScriptRows RowsOfData(IkuvData* data);
// The rows a value holds (a rowset parameter or a nested rowset); null for any other value.
TScriptRows RowsOf(const Variant& value);
// A rowset in its saved text (the recordset stream, with its definitions as
// IkuvWriteData::AsText writes it); raises for a text that is not one. A
// text saved without definitions takes the fields of the record type named
// (an interface's parameter definitions), and has none without one.
TScriptRows RowsFromSavedText(const std::string& text, const std::string& recordType = {});
// Where a rowset is expected: the rows a value holds, or those of a text in
// the saved form (callers from outside send rowsets so); null otherwise.
TScriptRows ExpectedRows(const Variant& value, const std::string& recordType = {});
inline Variant RowsValue(const TScriptRows& rows) { return Variant(IntfPtr<IkuvData>(rows)); }

}  // namespace kuv
