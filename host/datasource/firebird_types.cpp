/*
 * Two independent switches that meet at the SQL_... codes: one turns those codes into the host's
 * field types, the other turns stored blr_... codes into them. The result of the second can
 * therefore be passed to the first. Neither keeps state nor throws; an unlisted code ends in the
 * default branch.
 */
#include "host/datasource/firebird_types.h"

#include <ibase.h>

#include <algorithm>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

TDbFieldType DbFieldTypeOfSql(unsigned sqlType, int subType, int scale, unsigned length) {
  switch (sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
      return {kuvftString, static_cast<int32_t>(length)};
    case SQL_SHORT:
    case SQL_LONG:
      // Exact decimals arrive as integers with a negative scale: scale -2 gives a floating field
      // with 2 decimals, scale 0 an integer with none. The min keeps Decimals from going below
      // zero.
      return {scale < 0 ? kuvftFloat : kuvftInteger, 0, -std::min(scale, 0)};
    case SQL_INT64:
      return {kuvftFloat, 0, -std::min(scale, 0)};
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return {kuvftFloat, 0};
    case SQL_BOOLEAN:
      return {kuvftBoolean, 0};
    case SQL_TYPE_DATE:
      return {kuvftDate, 0};
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
      return {kuvftDateTime, 0};
    case SQL_BLOB:
      return {subType == isc_blob_text ? kuvftMemo : kuvftBlob, 0};
    default:  // SQL_NULL (an untyped null column) and types this host does not use
      return {kuvftString, 0};
  }
}

unsigned SqlTypeOfStoredType(int storedType) {
  switch (storedType) {
    case blr_short: return SQL_SHORT;
    case blr_long: return SQL_LONG;
    case blr_int64: return SQL_INT64;
    case blr_float: return SQL_FLOAT;
    case blr_double: return SQL_DOUBLE;
    case blr_d_float: return SQL_D_FLOAT;
    case blr_sql_date: return SQL_TYPE_DATE;
    case blr_sql_time: return SQL_TYPE_TIME;
    case blr_timestamp: return SQL_TIMESTAMP;
    case blr_text: return SQL_TEXT;
    case blr_varying: return SQL_VARYING;
    case blr_blob: return SQL_BLOB;
    case blr_bool: return SQL_BOOLEAN;
    // No SQL_... code is 0, so passing it on to DbFieldTypeOfSql gives its default, text of size
    // 0.
    default: return 0;
  }
}

}  // namespace kuv
