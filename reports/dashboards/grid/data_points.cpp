#include "reports/dashboards/grid/data_points.h"

#include <algorithm>

#include "reports/dashboards/cube/cube.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {
namespace {

const Variant kNullValue = Variant::Null();

size_t RectHash(const TRect& rect) {
  const uint64_t a = (uint64_t(uint32_t(rect.Left)) << 32) | uint32_t(rect.Top);
  const uint64_t b = (uint64_t(uint32_t(rect.Right)) << 32) | uint32_t(rect.Bottom);
  uint64_t hash = (a ^ (b * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
  return size_t(hash ^ (hash >> 31));
}

}  // namespace

int TBlockValues::FieldIndex(const std::string& name) const {
  auto found = std::find(Names.begin(), Names.end(), name);
  return found == Names.end() ? -1 : static_cast<int>(found - Names.begin());
}

bool RectsIntersect(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

TDataPoints::TDataPoints(TkuvCube* cube) : cube_(cube), index_(kInitialCapacity) {}

bool TDataPoints::Contains(const TRect& rect) const {
  return index_.Contains(RectHash(rect), [&](uint32_t position) { return items_[position].Rect == rect; });
}

std::string TDataPoints::KeyOf(const TRect& rect) {
  return std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," + std::to_string(rect.Right) + "," +
         std::to_string(rect.Bottom);
}

TDataPointItem& TDataPoints::Add(const TRect& rect, const std::vector<std::string>& fieldNames, int item,
                                 const TBlockValues& block) {
  index_.MakeRoom(items_.size(), [this](size_t position) { return RectHash(items_[position].Rect); });
  uint32_t& at = index_.Slot(RectHash(rect), [&](uint32_t position) { return items_[position].Rect == rect; });
  if (at == TFlatIndex::kNone) {
    at = uint32_t(items_.size());
    items_.emplace_back();
  } else {
    items_[at] = TDataPointItem();  // drawn again: registered anew
  }
  TDataPointItem* slot = &items_[at];
  slot->Rect = rect;
  slot->FieldNames.reserve(fieldNames.size());
  slot->Values.reserve(fieldNames.size());
  slot->Expressions.reserve(fieldNames.size());
  for (const std::string& name : fieldNames) {
    if (cube_ && cube_->IsFact(name)) continue;
    const int field = block.FieldIndex(name);
    const Variant& value = field >= 0 ? block.Values[size_t(field)].at(size_t(item)) : kNullValue;
    slot->FieldNames.push_back(name);
    slot->Values.push_back(cube_ ? cube_->DisplayText(name, value) : value.ToString());
    const int def = cube_ ? cube_->Schema().IndexOf(name) : -1;
    slot->Expressions.push_back(def >= 0 ? cube_->Schema().GetItem(def).Expression : std::string());
  }
  return *slot;
}

void TDataPoints::Clear() {
  index_.Clear();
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
