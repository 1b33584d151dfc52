#pragma once
// Filters: a new index holding only the entries of the records that pass a
// test replaces the recordset's index; the index it replaced is kept
// (UnfilteredIndex) for ClearFilter. The data never moves.
#include <functional>
#include <string>

#include "platform/values/variant.h"

namespace kuv {

class TkuvRecordset;

// Answers the test's value for the current record; a value that converts to
// true keeps the record (null and unassigned do not).
using TFilterTest = std::function<void(Variant& result)>;

// With restore, ClearFilter first. Keeps the records that pass in index
// order; the replaced index is kept for ClearFilter unless a kept one exists
// and restore is set (then the kept one stays and the replaced one goes).
// Current becomes the first record. A test that raises leaves the index as it
// was and passes the error on.
void Filter(TkuvRecordset& recordset, bool restore, const TFilterTest& test);
// A non-empty expression of the constraint language, over the record's
// fields with null propagation, is the test. An empty one with restore
// clears the filter, and without restore does nothing.
void SetFilter(TkuvRecordset& recordset, const std::string& expression, bool restore);
// Filters with the recordset's virtual FilterRecord, restore set.
void ApplyFilter(TkuvRecordset& recordset);
// Puts back the index the last filter replaced; nothing when none is kept.
void ClearFilter(TkuvRecordset& recordset);
// Makes target a copy of source's records, schema and tags as they are
// without its filter (in the order of the index the filter replaced), with
// no filter of its own; source keeps its filter.
void CopyUnfiltered(TkuvRecordset& target, TkuvRecordset& source);
// The expression of the last SetFilter still in force ("" when none).
std::string FilterText(TkuvRecordset& recordset);

}  // namespace kuv
