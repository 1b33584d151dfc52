#pragma once
// TkuvRecordsetOps: what sorting, filters, indexes, grouping and calculated
// fields keep with one recordset (its TkuvRecordsetExtension). The recordset
// tells it of changes: temporary indexes go before every change, the engines
// of calculated fields and the ranking definitions are rebuilt after every
// schema change, and calculated values go stale whenever the record buffer is
// read again or a value is stored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/common/recordops/calc_engine.h"
#include "server/common/recordops/number_columns.h"
#include "server/common/recordops/olap_def.h"
#include "server/common/recordops/recordset_index.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

class TkuvRecordsetOps final : public TkuvRecordsetExtension {
 public:
  explicit TkuvRecordsetOps(TkuvRecordset& recordset) : recordset_(recordset) {}

  void BeforeChange() override;
  // A field's Expression that does not parse raises the parser's error.
  void FieldsPrepared() override;
  void BufferChanged() override;
  void ComputeField(int32_t position) override;
  bool IsCalculated(int32_t position) const override;
  // The sort fields and the filter go with the records.
  void Cleared() override;
  void BeforeReset() override;
  // The index kept for ClearFilter follows the records' bytes.
  void RecordMoved(const TRecordMove& move) override;
  // Over the running sort's fields, a null first.
  int32_t CompareKeys(const uint8_t* a, const uint8_t* b) override;

  void Sort(const std::vector<std::string>& names) override;
  void Distinct(const std::vector<std::string>& keys) override;
  bool Locate(const std::vector<std::string>& names, const std::vector<Variant>& values) override;
  void SetFilter(const std::string& expression) override;
  std::string FilterText() override { return FilterExpression; }
  std::unique_ptr<TkuvRecordset> Join(TkuvRecordset& right, const std::vector<std::string>& leftKeys,
                                      const std::vector<std::string>& rightKeys, bool keepUnmatched) override;

  // The field names of the last sort.
  std::vector<std::string> SortFields;
  std::vector<std::unique_ptr<TkuvRecordsetIndex>> Indexes;
  // The index that was in place before a filter, and the filter's expression.
  std::unique_ptr<TkuvStream> UnfilteredIndex;
  std::string FilterExpression;
  // The numbers of the fields the last filters compared, for the next ones;
  // they go with any change of the records or the fields.
  std::unique_ptr<TNumberColumns> Columns;
  // Data, index and schema kept by GroupInPlace (a recordset holding them), or none.
  std::unique_ptr<TkuvRecordset> Saved;
  // One entry per field: its engine or none; its ranking definition or none.
  std::vector<std::unique_ptr<TCalcEngine>> CalcEngines;
  std::vector<std::unique_ptr<TOLAPDef>> OlapDefs;
  // Positions of the ranking fields, in schema order.
  std::vector<int32_t> OlapFields;

 private:
  TkuvRecordset& recordset_;
};

// The recordset's operations state, made on first use.
TkuvRecordsetOps& Ops(TkuvRecordset& recordset);
// The factory that TkuvRecordset::SetExtensionFactory takes.
std::unique_ptr<TkuvRecordsetExtension> NewRecordsetOps(TkuvRecordset& recordset);

}  // namespace kuv
