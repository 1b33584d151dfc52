#include "server/common/recordops/recordset_ops.h"

#include "server/common/recordops/merge_join.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/recordset_group.h"
#include "server/common/recordops/recordset_locate.h"
#include "server/common/recordops/recordset_sort.h"
#include "server/common/recordops/saved_data.h"

namespace kuv {

std::unique_ptr<TkuvRecordsetExtension> NewRecordsetOps(TkuvRecordset& recordset) {
  return std::make_unique<TkuvRecordsetOps>(recordset);
}

TkuvRecordsetOps& Ops(TkuvRecordset& recordset) {
  // Operations reached directly work whether or not the factory was registered.
  static const bool kRegistered = (TkuvRecordset::SetExtensionFactory(NewRecordsetOps), true);
  (void)kRegistered;
  return static_cast<TkuvRecordsetOps&>(recordset.Extension());
}

void TkuvRecordsetOps::BeforeChange() {
  DropTemporaryIndexes(recordset_);
  Columns.reset();
}

void TkuvRecordsetOps::FieldsPrepared() {
  Columns.reset();
  CalcEngines.clear();
  OlapDefs.clear();
  OlapFields.clear();
  int32_t count = recordset_.FieldCount();
  CalcEngines.resize(static_cast<size_t>(count));
  OlapDefs.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const std::string& expression = recordset_.FieldDef(i).Expression;
    if (expression.empty()) continue;
    if ((OlapDefs[i] = ParseOlapExpression(expression))) {
      OlapFields.push_back(i);
      continue;
    }
    CalcEngines[i] = std::make_unique<TCalcEngine>(recordset_);
    CalcEngines[i]->SetExpression(expression);
  }
}

void TkuvRecordsetOps::BufferChanged() {
  for (auto& engine : CalcEngines) {
    if (engine) engine->ValueComputed = false;
  }
}

void TkuvRecordsetOps::ComputeField(int32_t position) {
  if (static_cast<size_t>(position) >= CalcEngines.size()) return;
  if (TCalcEngine* engine = CalcEngines[position].get()) ComputeCalcField(recordset_, *engine, position);
}

bool TkuvRecordsetOps::IsCalculated(int32_t position) const {
  return position >= 0 && static_cast<size_t>(position) < CalcEngines.size() && CalcEngines[position] != nullptr;
}

void TkuvRecordsetOps::Cleared() {
  SortFields.clear();
  UnfilteredIndex.reset();
  FilterExpression.clear();
  Columns.reset();
}

void TkuvRecordsetOps::RecordMoved(const TRecordMove& move) {
  if (UnfilteredIndex) TkuvRecordset::FollowMove(*UnfilteredIndex, move);
}

void TkuvRecordsetOps::BeforeReset() {
  Columns.reset();
  RestoreSavedData(recordset_);
}

}  // namespace kuv

namespace kuv {

int32_t TkuvRecordsetOps::CompareKeys(const uint8_t* a, const uint8_t* b) {
  return CompareSortKeys(CurrentSortDescs(), a, b, true);
}

void TkuvRecordsetOps::Sort(const std::vector<std::string>& names) { kuv::Sort(recordset_, names); }

void TkuvRecordsetOps::Distinct(const std::vector<std::string>& keys) { kuv::Distinct(recordset_, keys); }

bool TkuvRecordsetOps::Locate(const std::vector<std::string>& names, const std::vector<Variant>& values) {
  return kuv::Locate(recordset_, names, values);
}

void TkuvRecordsetOps::SetFilter(const std::string& expression) { kuv::SetFilter(recordset_, expression, true); }

std::unique_ptr<TkuvRecordset> TkuvRecordsetOps::Join(TkuvRecordset& right, const std::vector<std::string>& leftKeys,
                                                      const std::vector<std::string>& rightKeys, bool keepUnmatched) {
  return JoinRecordsets(recordset_, right, leftKeys, rightKeys, keepUnmatched);
}

}  // namespace kuv
