#pragma once
// TkuvDimValues: the distinct values of one dimension (field 0; for a text
// dimension field 1, "<field>_display", holds its text) and a selection over
// them, for a member filter list.
#include <cstdint>
#include <memory>
#include <string>

#include "reports/dashboards/cube/discrete_selection.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

class TkuvDimValues {
 public:
  TkuvDimValues(std::unique_ptr<TkuvRecordset> values, bool orderingPrefix, const TkuvDiscreteSelection* selection);

  int32_t Count() const { return values_ ? values_->RecordCount() : 0; }
  Variant Value(int32_t i);
  std::string DisplayValue(int32_t i);
  bool IsSelected(int32_t i);
  void Include(int32_t i);
  void Exclude(int32_t i);
  void SetSelected(int32_t i, bool selected) { selected ? Include(i) : Exclude(i); }
  bool ExcludeMode() const { return selection_.ExcludeMode(); }
  size_t MarkedCount() const { return selection_.SetSize(); }
  TkuvDiscreteSelection& Selection() { return selection_; }

 private:
  std::string Text(int32_t i);

  std::unique_ptr<TkuvRecordset> values_;
  bool ordering_prefix_;
  TkuvDiscreteSelection selection_;
};

}  // namespace kuv
