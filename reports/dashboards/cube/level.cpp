/*
 * Filters a cube level's rows by a slice and answers questions about its fields. ApplySliceFilter
 * lends the filter to FilterRecord through active_filter_ while ApplyFilter runs, then rebuilds
 * the indexes. Outside that call FilterRecord passes every record.
 */
#include "reports/dashboards/cube/level.h"

#include "platform/text/ansi_case.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/cube/cube_filter.h"
#include "reports/dashboards/cube/discrete_selection.h"
#include "reports/dashboards/cube/fact_plan.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/recordset_index.h"
#include "server/common/recordops/saved_data.h"

namespace kuv {

void TkuvLevel::FilterRecord(Variant& result) {
  result = Variant(true);
  if (!active_filter_) return;
  for (const auto& [name, selection] : active_filter_->Items()) {
    Variant value = GetValue(name);
    // A discrete selection is matched as text, any other as a number. A null or empty value is
    // tested as an empty string or as 0, so it passes a numeric selection that contains 0.
    bool passes = dynamic_cast<const TkuvDiscreteSelection*>(selection.get())
                      ? selection->Contains(value.IsNull() || value.IsEmpty() ? std::string() : value.ToString())
                      : selection->ContainsFloat(value.IsNull() || value.IsEmpty() ? 0.0 : value.ToDouble());
    if (!passes) {
      result = Variant(false);
      return;
    }
  }
}

int32_t TkuvLevel::DimensionCount() const {
  int32_t count = 0;
  for (int32_t i = 0; i < FieldCount(); ++i) {
    const std::string& name = FieldDef(i).Name();
    if (!Cube().IsFact(name) && !IsHiddenColumn(name) && !AnsiSameText(name, "_LEVEL")) ++count;
  }
  return count;
}

bool TkuvLevel::HasFields(const std::vector<std::string>& names) const {
  // An empty list gives true.
  for (const std::string& name : names) {
    if (FieldIndex(name) < 0) return false;
  }
  return true;
}

void TkuvLevel::ApplySliceFilter(const TkuvCubeFilter* filter) {
  filtered_ = filter && !filter->Empty();
  RestoreSavedData(*this);
  ClearFilter(*this);
  if (filtered_) {
    active_filter_ = filter;
    try {
      ApplyFilter(*this);
    } catch (...) {
      // Cleared on failure too, so that the level keeps no pointer to the caller's filter after
      // the call.
      active_filter_ = nullptr;
      throw;
    }
    active_filter_ = nullptr;
  }
  // Also needed without a filter, since rows hidden by an earlier one may be back.
  RebuildIndexes(*this);
}

void TkuvLevel::FieldsChanged() {
  for (const std::string& name : FieldNames()) {
    if (!Cube().IsFact(name)) throw Exception("Field " + name + " is not avaliable as a measure");
  }
}

}  // namespace kuv
