#pragma once
// Computing the ranking columns (olap_def.h) of a recordset over all its
// records: each column sorts the recordset by its order fields, runs its
// aggregate through the records (restarting where a partition field
// changes) and stores the results with append-only updates, so that the
// sorted order survives. The recordset stays in the order of the last column
// that sorted it.
#include <string>
#include <vector>

#include "server/common/recordops/olap_def.h"

namespace kuv {

class TkuvRecordset;

// The value into the field of every record, the records' order kept.
void SetEveryRecord(TkuvRecordset& recordset, int32_t field, const Variant& value);
// Every ranking column of the schema, in schema order.
void CalcOlapFields(TkuvRecordset& recordset);
// One column. A name's field part is the text before its first blank; when an
// order or partition name names no field, the column is made null in every
// record. An empty source is the target itself. With sharesOrderKeys,
// records with equal order keys take the result after the last of them.
void ComputeOlapField(TkuvRecordset& recordset, const std::string& target, const std::string& source,
                      const std::vector<std::string>& orderFields, const std::vector<std::string>& partitionFields,
                      TAggregateClass aggregateClass, bool sharesOrderKeys = false);

}  // namespace kuv
