#pragma once
// The columns of a grouping (recordset_group.h): what each output column is
// (a key, a pivot field or an aggregate), where it comes from and the state
// it carries through the scan.
#include <cstdint>
#include <string>
#include <vector>

namespace kuv {

class TkuvRecordset;
class TKUVSymbolDef;

enum TGroupKind : int32_t {
  gkKey = 0,
  gkRowKey = 1,  // a key that is also a row field of the pivot lists
  gkPivot = 2,
  gkSum = 3,
  gkMin = 4,
  gkMax = 5,
  gkAvg = 6,
  gkCount = 7,
  gkFirst = 8,
  gkLast = 9,
  gkNullDup = 10,
  // The distinct texts that are not null, joined by ",".
  gkList = 11,
};

struct TGroupFieldMap {
  TGroupKind Kind = gkKey;
  // Running sum, minimum, maximum, first or last numeric value.
  double Value = 0;
  // Per cell of the current pivot list.
  std::vector<double> Cells;
  std::vector<int32_t> CellCounts;
  std::vector<std::string> CellTexts;
  // Values accepted in the current group.
  int32_t Count = 0;
  // Running text value, or the key's stored bytes in the current group.
  std::string Text;
  // The finished group's Text, for level rows.
  std::string SavedText;
  std::string FieldName;
  int32_t Source = -1;
  int32_t Output = -1;
  // The column's "ARRAY_" or "NULLDUP_" text field, -1 for none.
  int32_t PivotColumn = -1;
  // A pivot field's position among the pivot fields, and its direction.
  int32_t PivotPosition = -1;
  bool Descending = false;
  // The "FIELD_" columns of an aggregate with expanded pivots.
  std::vector<int32_t> Expanded;
  std::string OutputName;
  // The source field is not of letter D, H, M, N or T: values compare as
  // text; and every LIST, which gathers display texts.
  bool IsText = false;

  bool IsKey() const { return Kind == gkKey || Kind == gkRowKey; }
  bool IsAggregate() const { return Kind >= gkSum; }
};

struct TGroupColumns {
  std::vector<TGroupFieldMap> Maps;
  // Row fields of the pivot lists that are not pivot fields.
  std::vector<std::string> PivotRowFields;
  // The key fields' names: the sort order of the source.
  std::vector<std::string> SortNames;
  // Long fields must be read with the records.
  bool NeedsEagerBlobs = false;
  int32_t PivotCount = 0;
};

// Analyses the columns against the source. Raises "Aggregate operations not
// allowed on non-numeric l_fields: <field>" for SUM and AVG of a field that
// is not `N`, `M`, `D`, `H` or `T`, and "Field not found in group()" for a
// key that is no field.
TGroupColumns AnalyseGroupColumns(TkuvRecordset& source, const std::vector<std::string>& columns,
                                  const std::vector<std::string>& rowFields, const std::vector<std::string>& pivotFields);

// Makes the definition of a sum's column hold the sum: a sum of integers
// (stored in 32 bits) becomes a floating number, which holds every integer
// total up to 2^53 exactly. Other definitions stay as they are.
void WidenIntegerSum(TKUVSymbolDef& def);

}  // namespace kuv
