#pragma once
// Sorting a recordset: its index is rewritten in the order of fixed-size
// sort keys (sort_key.h); the data never moves and the sort is stable. A name
// ending in " desc" (any case) sorts descending. The default comparison (a
// null last) is a radix sort in memory of the keys in byte order
// (byte_order_key.h) when they and its scratch fit the radix budget; any
// other comparison, or keys past it, go through TFixRecSort.
#include <memory>
#include <string>
#include <vector>

#include "server/common/streams/kuv_stream.h"

#include "server/common/recordops/sort_key.h"

namespace kuv {

class TkuvRecordset;

// Drops the temporary indexes; orders with the recordset's virtual
// CompareKeys (a null first) when virtualCompare is set, else with
// CompareKeysDefault (a null last); remembers the names as SortFields.
void Sort(TkuvRecordset& recordset, const std::vector<std::string>& names, bool virtualCompare = false);
// Orders with the recordset's virtual CompareRecords over two TSortRecord
// views; remembers the names.
void SortCustom(TkuvRecordset& recordset, const std::vector<std::string>& names);
// The sort engine: builds a key per record in index order, sorts them with
// compare (its context given) and puts the sorted index in place. Answers the
// index it replaced (none with fewer than two records, which are in order
// already). The index is unchanged when anything fails.
std::unique_ptr<TkuvStream> Order(TkuvRecordset& recordset, const std::vector<std::string>& names, TKeyCompare compare,
                                  void* context);
// Bytes the radix sort's records and scratch may take (by default a
// sixteenth of the machine's physical memory); past them a sort goes
// through TFixRecSort, whose memory stays within its run size.
void SetRadixSortBudget(int64_t bytes);
int64_t RadixSortBudget();
// The keys followed by the recordset's previous sort fields but the last:
// the order in which merging and joining sort their sources.
std::vector<std::string> KeysThenPreviousOrder(TkuvRecordset& recordset, const std::vector<std::string>& keys);
// The recordset's virtual CompareKeys as a key comparison (context: the recordset).
int32_t VirtualCompareKeys(void* context, const uint8_t* a, const uint8_t* b);

}  // namespace kuv
