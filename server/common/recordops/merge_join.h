#pragma once
// MergeJoin: two recordsets side by side on their keys, written into a
// target recordset in the order of the keys. Each side is read once in its
// index order and ordered by its keys in memory (the sides keep their own
// order); keys compare with the variant comparers. A key found on one side
// only gives a record from that side alone (its columns from the other side
// are null, or 0 for `N` fields). Every left record meets every right record
// of its key.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kuv {

class TkuvRecordset;

// The target's schema becomes one field per key (from the left), then one
// per column: "0.field" from the left, "1.field" from the right, a plain name
// from the left when it has it, else from the right; a field whose name an
// earlier column's field has too gets "_" and the number of those columns
// appended (the next free number when an earlier column took that name). The
// target's previous fields follow. Without keys the rows are paired in their order.
// The loop ends when both sides are at their end (untilBothEnd) or when
// either is. Raises "Error in MergeJoin. Field <name> not found" and the
// comparers' "Unsuported field type in kuvStream.TkuvRecordset".
void MergeJoin(TkuvRecordset& target, TkuvRecordset& left, TkuvRecordset& right, const std::vector<std::string>& columns,
               const std::vector<std::string>& keys, bool untilBothEnd);

// A join by one number key reads a side in one pass, holding its rows twice
// meanwhile (first as read, then in key order), when its rows take at least
// least bytes and, held twice with their keys, at most most bytes; any other
// side is read twice (its keys, then its rows). By default from the size of
// a large block (a smaller side's second pass is short) to the memory that
// the large blocks keep for reuse (so that a join run again finds its pages
// touched).
void SetMergeJoinOnePassBytes(size_t least, size_t most);

// Whether a join whose keys compare as values (several keys, or a key that
// is not a number) puts the larger side's records in key order by the
// smaller side's ranks, through a hash of its keys, instead of sorting them
// (by default it does; the order is the same either way).
void SetMergeJoinPlacesByRanks(bool on);

// A new recordset joining left and right on key lists of the same length
// (the right's keys may have other names): the keys, the left's other fields,
// then the right's other fields. With keepUnmatched, the unmatched records of
// both sides are kept to the end of both.
std::unique_ptr<TkuvRecordset> JoinRecordsets(TkuvRecordset& left, TkuvRecordset& right,
                                              const std::vector<std::string>& leftKeys,
                                              const std::vector<std::string>& rightKeys, bool keepUnmatched);

}  // namespace kuv
