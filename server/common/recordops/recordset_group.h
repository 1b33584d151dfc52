#pragma once
// Grouping: a new recordset with one record per distinct combination of key
// fields, with aggregate columns written "FUNCTION(field)" or
// "FUNCTION(field) as name" (SUM, MIN, MAX, AVG, COUNT, FIRST, LAST, NULLDUP,
// LIST; RANK and DRANK group like FIRST; the name in any ASCII case). LIST
// gives a text: the distinct display texts that are not null, joined by ","
// in the order they first come in the source. Aggregates may be spread over pivot
// values (one cell per distinct pivot combination, kept in "ARRAY_" text
// lists or expanded into "FIELD_" columns), level rows may follow each group
// for subtotals and a `_LEVEL` column may mark the rows. The source is
// sorted by the keys for the scan and keeps its order. COUNT counts the
// values that are not null.
#include <memory>
#include <string>
#include <vector>

namespace kuv {

class TkuvRecordset;

struct TGroupOptions {
  // The result has the source's whole schema (columns keep their field's
  // position; aliases are not used); otherwise one field per column.
  bool KeepSchema = false;
  std::vector<std::string> Columns;
  // Fields that identify the rows of the pivot lists.
  std::vector<std::string> RowFields;
  // Pivot fields, each optionally followed by " desc" and " as name".
  std::vector<std::string> PivotFields;
  bool LevelRows = false;
  bool ExpandPivots = false;
  bool LevelColumn = false;
  // The result starts as a copy of the source's records.
  bool CopyDetails = false;
  bool IgnoreFilter = false;
  // A "NULLDUP_" text column for each NULLDUP column.
  bool NullDupColumns = false;
  bool DropExpressions = false;
  // The source holds each combination of the key columns once (a cube
  // level): without pivots, level rows or copied details, each record is its
  // own group, found without a table, and records already in key order are
  // not sorted again. The groups and their order are those found otherwise.
  bool UniqueKeys = false;
};

// The grouped recordset, owned by the caller. On any error nothing is
// returned and the source keeps its order.
std::unique_ptr<TkuvRecordset> Group(TkuvRecordset& source, const TGroupOptions& options);
// Groups the recordset into itself; its data, index and schema are kept for
// RestoreSavedData (and Reset). The last three flags of Group are false.
void GroupInPlace(TkuvRecordset& recordset, TGroupOptions options);
// GroupInPlace over the keys alone.
void DistinctBy(TkuvRecordset& recordset, bool keepSchema, const std::vector<std::string>& keys);
// The sort keys of a tree of groups that puts every group row above its
// details at each level: the group fields in level order, a null first (an
// outer group row has the inner fields null), then "_level" (a detail's null
// last).
std::vector<std::string> GroupTreeSortKeys(const std::vector<std::string>& groupFields);
// DistinctBy keeping the whole schema: fields other than the keys are null.
void Distinct(TkuvRecordset& recordset, const std::vector<std::string>& keys);

}  // namespace kuv
