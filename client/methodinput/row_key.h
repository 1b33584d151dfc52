#pragma once
// The key of a result row in the parameter dialog's selection: the CRC-32
// register (from FFFFFFFF, no final complement) over the stored bytes of
// the row's fields that are not null and whose definition has a size, in
// field order, written as an unsigned decimal number. Rows whose sized,
// non-null fields hold the same bytes share a key. An A field holding "abc"
// is stored as "abc" and a NUL, so its key is "1487050671".
#include <string>

namespace kuv {

class TkuvRecordset;

// The key of the recordset's current row.
std::string RowKey(TkuvRecordset& recordset);

}  // namespace kuv
