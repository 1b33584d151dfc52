#include "reports/dashboards/grid/data_points.h"

#include <algorithm>

#include "reports/dashboards/cube/cube.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {

int TBlockValues::FieldIndex(const std::string& name) const {
  auto found = std::find(Names.begin(), Names.end(), name);
  return found == Names.end() ? -1 : static_cast<int>(found - Names.begin());
}

bool RectsIntersect(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

TDataPoints::TDataPoints(TkuvCube* cube) : cube_(cube) {
  index_.reserve(kInitialCapacity);
}

std::string TDataPoints::KeyOf(const TRect& rect) {
  return std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," + std::to_string(rect.Right) + "," +
         std::to_string(rect.Bottom);
}

TDataPointItem& TDataPoints::Add(const TRect& rect, const std::vector<std::string>& fieldNames, int item,
                                 const TBlockValues& block) {
  const auto [at, added] = index_.try_emplace(rect, items_.size());
  if (added) items_.emplace_back();
  else items_[at->second] = TDataPointItem();
  TDataPointItem* slot = &items_[at->second];
  slot->Rect = rect;
  for (const std::string& name : fieldNames) {
    if (cube_ && cube_->IsFact(name)) continue;
    const int field = block.FieldIndex(name);
    Variant value = field >= 0 ? block.Values[size_t(field)].at(size_t(item)) : Variant::Null();
    slot->FieldNames.push_back(name);
    slot->Values.push_back(cube_ ? cube_->DisplayText(name, value) : value.ToString());
    const int def = cube_ ? cube_->Schema().IndexOf(name) : -1;
    slot->Expressions.push_back(def >= 0 ? cube_->Schema().GetItem(def).Expression : std::string());
  }
  return *slot;
}

void TDataPoints::Clear() {
  index_.clear();
  items_.clear();
}

void TDataPoints::SelectInRect() {
  SelectedCount = 0;
  for (TDataPointItem& item : items_) {
    item.Selected = RectsIntersect(item.Rect, SelectionRect);
    SelectedCount += item.Selected;
  }
}

}  // namespace kuv
