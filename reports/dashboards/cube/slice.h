#pragma once
// TkuvSlice: a view's own cache of levels over its cube's data, with its own
// member filter. A level is grouped from the smallest cached level that holds
// its dimensions (from level 0 when some fact does not compose, fact_plan.h)
// and kept; a filter change drops exactly the levels it would change.
#include <string>
#include <vector>

#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/cube/cube_filter.h"

namespace kuv {

class TkuvSlice : public TkuvCube {
 public:
  explicit TkuvSlice(TkuvCube& cube);

  // The level of these dimensions (in any order), grouped and cached when
  // missing and create is set, else null. Level 0 is never the answer: its
  // rows may repeat a combination of dimensions. It has a hash index on the fields
  // and stands on its first row.
  TkuvLevel* Level(const std::vector<std::string>& fields, bool create);
  // filter may be null.
  void SetFilter(const TkuvCubeFilter* filter);
  const TkuvCubeFilter& Filter() const { return filter_; }
  TkuvCube& Parent() const { return *parent_; }
  int32_t LevelCount() const { return static_cast<int32_t>(levels_.size()); }

 private:
  TkuvLevel* Cached(const std::vector<std::string>& fields) const;
  // Filters the level when the slice's filter applies to it and it is not filtered yet.
  void FilterWhenDue(TkuvLevel& level);
  TkuvLevel& Build(const std::vector<std::string>& fields);
  std::vector<std::string> FilterFields() const;

  TkuvCube* parent_;
  TkuvCubeFilter filter_;
};

}  // namespace kuv
