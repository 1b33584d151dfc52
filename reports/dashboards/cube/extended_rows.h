#pragma once
// A copy of a recordset's rows with columns added or changed before a cube
// loads them: the copy's schema is the source's, then changed and extended;
// each row's values are the source's, then completed for the added columns.
#include <functional>
#include <memory>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

class TkuvRecordset;
class TKUVSymbolDefs;

using TSchemaChange = std::function<void(TKUVSymbolDefs& schema)>;
// values holds the source's current row, one more value (null) per added column.
using TRowChange = std::function<void(TkuvRecordset& source, std::vector<Variant>& values)>;

std::unique_ptr<TkuvRecordset> ExtendedRows(TkuvRecordset& source, const TSchemaChange& schema, const TRowChange& row);

}  // namespace kuv
