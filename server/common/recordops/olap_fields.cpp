/*
 * Computes ranking columns over a whole recordset. CalcOlapFields runs ComputeOlapField for each
 * listed field; that sorts the records, feeds the source values to an aggregate in that order,
 * gathers the results and only then writes them through RewriteEach. The recordset's current
 * record is shared by these steps, so they move it as they go, and the sort stays in effect
 * afterwards.
 */
#include "server/common/recordops/olap_fields.h"

#include <algorithm>

#include "server/common/recordops/recordset_ops.h"
#include "server/common/recordops/recordset_sort.h"
#include "server/common/recordops/variant_comparers.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
// "Amount desc" gives "Amount"; a name without a blank comes back whole, as find then returns
// npos.
std::string FieldPart(const std::string& name) { return name.substr(0, name.find(' ')); }

// Append-only updates while it lives.
class TAppendOnlyScope {
 public:
  explicit TAppendOnlyScope(TkuvRecordset& recordset) : recordset_(recordset), previous_(recordset.AppendOnly()) {
    recordset.SetAppendOnlyUpdates(true);
  }
  // Puts back the earlier setting instead of switching it off, so a caller that had already turned
  // it on keeps it.
  ~TAppendOnlyScope() { recordset_.SetAppendOnlyUpdates(previous_); }
  TAppendOnlyScope(const TAppendOnlyScope&) = delete;
  TAppendOnlyScope& operator=(const TAppendOnlyScope&) = delete;

 private:
  TkuvRecordset& recordset_;
  bool previous_;
};

// Stores the value into the target of every record, in index order.
template <class TValueOf>
void RewriteEach(TkuvRecordset& recordset, int32_t target, TValueOf valueOf) {
  TAppendOnlyScope appendOnly(recordset);
  int32_t count = recordset.RecordCount();
  recordset.First();
  for (int32_t i = 0; i < count; ++i) {
    // valueOf is called once per record, in order, which lets a caller hand out a prepared list of
    // results.
    recordset.SetValueByIndex(target, valueOf());
    recordset.Update();
    recordset.Next();
  }
}

// The source value: unassigned for a null, a long field's bytes as text.
Variant SourceValue(TkuvRecordset& recordset, int32_t source) {
  const std::string& bytes = recordset.FieldData(source);
  if (recordset.IsNull(source)) return Variant();
  if (IsLongKind(recordset.FieldLayout(source).Kind)) return recordset.GetValueByIndex(source);
  return recordset.DataToVariant(bytes, source);
}

std::vector<Variant> ValuesOf(TkuvRecordset& recordset, const std::vector<int32_t>& fields) {
  std::vector<Variant> values;
  for (int32_t field : fields) values.push_back(recordset.GetValueByIndex(field));
  return values;
}
}  // namespace

void SetEveryRecord(TkuvRecordset& recordset, int32_t field, const Variant& value) {
  RewriteEach(recordset, field, [&] { return value; });
}

void CalcOlapFields(TkuvRecordset& recordset) {
  TkuvRecordsetOps& ops = Ops(recordset);
  // Copied: a sort may not change the schema, but the list is the extension's.
  std::vector<int32_t> fields = ops.OlapFields;
  for (int32_t position : fields) {
    const TOLAPDef& def = *ops.OlapDefs[static_cast<size_t>(position)];
    ComputeOlapField(recordset, recordset.FieldDef(position).Name(), def.SourceField, def.OrderFields,
                     def.PartitionFields, def.AggregateClass, def.SharesOrderKeys);
  }
}

namespace {
// Field positions (the part of each name before its first blank) with their comparers.
struct TKeyFields {
  // Fields and Comparers run in parallel: entry i of one belongs to entry i of the other. The
  // names must exist, as the field index is used at once to fetch the definition.
  TKeyFields(TkuvRecordset& recordset, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      Fields.push_back(recordset.FieldIndex(FieldPart(name)));
      Comparers.push_back(VariantComparerOf(recordset.FieldDef(Fields.back()).DataType()));
    }
  }
  // Compares the current record with the remembered values and remembers the record's.
  bool Changed(TkuvRecordset& recordset, std::vector<Variant>& remembered) const {
    // Without fields nothing ever changes, so an empty partition list makes all records one
    // partition.
    if (Fields.empty() || CompareRecordKeys(recordset, Fields, Comparers, remembered) == 0) return false;
    remembered = ValuesOf(recordset, Fields);
    return true;
  }
  std::vector<int32_t> Fields;
  std::vector<TVariantComparer> Comparers;
};
}  // namespace

void ComputeOlapField(TkuvRecordset& recordset, const std::string& target, const std::string& source,
                      const std::vector<std::string>& orderFields, const std::vector<std::string>& partitionFields,
                      TAggregateClass aggregateClass, bool sharesOrderKeys) {
  int32_t targetField = recordset.FieldIndex(target);
  auto missing = [&](const std::string& name) { return recordset.FieldIndex(FieldPart(name)) < 0; };
  // If an order or partition field is absent, each record's target gets an unassigned value and no
  // sort takes place.
  if (std::any_of(orderFields.begin(), orderFields.end(), missing) ||
      std::any_of(partitionFields.begin(), partitionFields.end(), missing)) {
    RewriteEach(recordset, targetField, [] { return Variant(); });
    return;
  }
  if (!orderFields.empty()) Sort(recordset, orderFields, true);
  const TKeyFields partitions(recordset, partitionFields);
  // Left empty unless totals are shared, so Changed then returns false without comparing.
  const TKeyFields orderKeys(recordset, sharesOrderKeys ? orderFields : std::vector<std::string>());
  std::unique_ptr<TCustomAggregateFunction> aggregate = aggregateClass();
  // An empty source reads the target field itself; this works because no target is written until
  // all results are gathered.
  int32_t sourceField = source.empty() ? targetField : recordset.FieldIndex(source);
  aggregate->Reset();
  // All results first: a run of records sharing their order key takes the
  // total after the last of them.
  std::vector<Variant> results;
  const int32_t count = recordset.RecordCount();
  results.reserve(static_cast<size_t>(count));
  size_t runStart = 0;
  const auto closeRun = [&] {
    // Amounts 10, 20, 30 under order keys A, A, B give running totals 10, 30, 60. On reaching B
    // the first two results become 30 and the run starts at 2; the last call closes the run
    // holding 60.
    if (!results.empty()) std::fill(results.begin() + static_cast<std::ptrdiff_t>(runStart), results.end(), results.back());
    runStart = results.size();
  };
  recordset.First();
  // Primed from the first record, so that record does not count as a change.
  std::vector<Variant> partitionValues = ValuesOf(recordset, partitions.Fields);
  std::vector<Variant> orderValues = ValuesOf(recordset, orderKeys.Fields);
  for (int32_t i = 0; i < count; ++i, recordset.Next()) {
    const bool restart = partitions.Changed(recordset, partitionValues);
    if (restart) aggregate->Reset();
    // Evaluated even after a restart, because the call also remembers the new key; skipping it
    // would leave the old partition's key to be compared with the next record.
    const bool newKey = orderKeys.Changed(recordset, orderValues);
    // The run is closed before this record's result is added, so it takes the total of its own
    // last record. Without sharing, each run is a single record.
    if (!sharesOrderKeys || restart || newKey) closeRun();
    aggregate->Add(SourceValue(recordset, sourceField));
    Variant result;
    aggregate->GetResult(result);
    results.push_back(result);
  }
  closeRun();
  size_t next = 0;
  // Results are matched to records by position alone, so the record order must still be that of
  // the loop above.
  RewriteEach(recordset, targetField, [&] { return results[next++]; });
}

}  // namespace kuv
