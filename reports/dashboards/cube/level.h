#pragma once
// TkuvLevel: one record per distinct combination of some dimensions, every
// fact aggregated. Its record test is the member filter of its slice while
// the filter is being applied; its field names (facts a cell also reports)
// must be facts.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/dashboards/cube/cube_recordset.h"

namespace kuv {

class TkuvCubeFilter;

class TkuvLevel : public TkuvCubeRecordset {
 public:
  using TkuvCubeRecordset::TkuvCubeRecordset;

  void FilterRecord(Variant& result) override;

  // The fields that are neither facts, hidden columns nor "_LEVEL".
  int32_t DimensionCount() const;
  bool HasFields(const std::vector<std::string>& names) const;
  // Shows the rows the filter passes (all rows for null or an empty filter).
  void ApplySliceFilter(const TkuvCubeFilter* filter);
  bool Filtered() const { return filtered_; }
  bool FromFilteredSource() const { return from_filtered_source_; }
  void SetFromFilteredSource(bool value) { from_filtered_source_ = value; }

 protected:
  void FieldsChanged() override;

 private:
  const TkuvCubeFilter* active_filter_ = nullptr;
  bool filtered_ = false;
  bool from_filtered_source_ = false;
};

}  // namespace kuv
