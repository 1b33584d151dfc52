#include "reports/dashboards/cube/slice.h"

#include <utility>

#include "reports/dashboards/cube/cube_data.h"
#include "reports/dashboards/cube/fact_plan.h"
#include "reports/dashboards/cube/level_kernel.h"
#include "server/common/recordops/olap_fields.h"
#include "server/common/recordops/recordset_index.h"

namespace kuv {

namespace {

// A level-bound fact keeps its values only in a level that holds all its dimensions.
void ApplyLevelBounds(TkuvLevel& level, const std::map<std::string, TLevelBoundFact>& bounds) {
  for (const auto& [fact, bound] : bounds) {
    const int32_t field = level.FieldIndex(fact);
    if (field < 0 || level.HasFields(bound.Dimensions)) continue;
    SetEveryRecord(level, field, bound.NullElsewhere ? Variant::Null() : Variant(0.0));
  }
}

}  // namespace

TkuvSlice::TkuvSlice(TkuvCube& cube) : parent_(&cube) { SetCubeData(&cube.Data()); }

std::vector<std::string> TkuvSlice::FilterFields() const {
  std::vector<std::string> names;
  for (const auto& [name, selection] : filter_.Items()) names.push_back(name);
  return names;
}

TkuvLevel* TkuvSlice::Cached(const std::vector<std::string>& fields) const {
  // Not level 0: its rows may repeat a combination, a level's never do.
  for (size_t i = 1; i < levels_.size(); ++i) {
    TkuvLevel& level = *levels_[i];
    if (level.DimensionCount() == static_cast<int32_t>(fields.size()) && level.HasFields(fields)) return &level;
  }
  return nullptr;
}

void TkuvSlice::FilterWhenDue(TkuvLevel& level) {
  if (!filter_.Empty() && !level.Filtered() && level.HasFields(FilterFields())) level.ApplySliceFilter(&filter_);
}

TkuvLevel& TkuvSlice::Build(const std::vector<std::string>& fields) {
  TkuvLevel& base = BaseLevel();
  std::vector<std::string> facts;
  bool composes = true;
  for (int32_t i = 0; i < base.FieldCount(); ++i) {
    const TKUVSymbolDef& def = base.FieldDef(i);
    if (!IsFact(def.Name())) continue;
    facts.push_back(def.Name());
    // As loaded: a text fact keyed by a fact list filled after the load is still a text.
    int32_t loaded = Schema().IndexOf(def.Name());
    composes = composes && PlanFact(loaded < 0 ? def : Schema().GetItem(loaded)).Composes;
  }
  // The fewest records to read, then the fewest fields: the finest level
  // holds as many fields as the base, but rows of the base share its groups.
  auto size = [](const TkuvLevel& level) { return std::pair(level.RecordCount(), level.FieldCount()); };
  TkuvLevel* source = &base;
  for (size_t i = 1; i < levels_.size() && composes; ++i) {
    TkuvLevel& level = *levels_[i];
    if (level.HasFields(fields) && size(level) < size(*source)) source = &level;
  }
  FilterWhenDue(*source);
  std::unique_ptr<TkuvRecordset> grouped = GroupLevel(*source, fields, facts);
  auto level = std::make_unique<TkuvLevel>(*this);
  level->Get(*grouped);
  CalcOlapFields(*level);
  ApplyLevelBounds(*level, Data().BoundFacts());
  level->SetFromFilteredSource(source->Filtered());
  levels_.push_back(std::move(level));
  return *levels_.back();
}

TkuvLevel* TkuvSlice::Level(const std::vector<std::string>& fields, bool create) {
  TkuvLevel* level = Cached(fields);
  if (level) FilterWhenDue(*level);
  else if (create) level = &Build(fields);
  if (!level) return nullptr;
  if (!fields.empty()) AddIndex(*level, fields, false, false);
  level->First();
  return level;
}

void TkuvSlice::SetFilter(const TkuvCubeFilter* filter) {
  filter_.Assign(filter);
  std::vector<std::string> names = FilterFields();
  levels_.front()->ApplySliceFilter(nullptr);
  for (size_t i = 1; i < levels_.size();) {
    TkuvLevel& level = *levels_[i];
    bool stays = !level.FromFilteredSource() && (filter_.Empty() ? level.Filtered() : level.HasFields(names));
    if (!stays) {
      levels_.erase(levels_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    level.ApplySliceFilter(nullptr);
    ++i;
  }
}

}  // namespace kuv
