#include "reports/dashboards/grid/data_points.h"

#include <algorithm>
#include <bit>

#include "reports/dashboards/cube/cube.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {
namespace {

const Variant kNullValue = Variant::Null();

}  // namespace

int TBlockValues::FieldIndex(const std::string& name) const {
  auto found = std::find(Names.begin(), Names.end(), name);
  return found == Names.end() ? -1 : static_cast<int>(found - Names.begin());
}

bool RectsIntersect(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

TDataPoints::TDataPoints(TkuvCube* cube) : cube_(cube), index_(std::bit_ceil(2u * kInitialCapacity), kNoPoint) {}

size_t TDataPoints::SlotOf(const TRect& rect) const {
  const uint64_t a = (uint64_t(uint32_t(rect.Left)) << 32) | uint32_t(rect.Top);
  const uint64_t b = (uint64_t(uint32_t(rect.Right)) << 32) | uint32_t(rect.Bottom);
  uint64_t hash = (a ^ (b * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
  hash ^= hash >> 31;
  const size_t mask = index_.size() - 1;
  size_t slot = size_t(hash) & mask;
  while (index_[slot] != kNoPoint && !(items_[index_[slot]].Rect == rect)) slot = (slot + 1) & mask;
  return slot;
}

void TDataPoints::GrowIndex() {
  index_.assign(index_.size() * 2, kNoPoint);
  for (size_t i = 0; i < items_.size(); ++i) index_[SlotOf(items_[i].Rect)] = uint32_t(i);
}

std::string TDataPoints::KeyOf(const TRect& rect) {
  return std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," + std::to_string(rect.Right) + "," +
         std::to_string(rect.Bottom);
}

TDataPointItem& TDataPoints::Add(const TRect& rect, const std::vector<std::string>& fieldNames, int item,
                                 const TBlockValues& block) {
  if (2 * (items_.size() + 1) > index_.size()) GrowIndex();
  uint32_t& at = index_[SlotOf(rect)];
  if (at == kNoPoint) {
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
  std::fill(index_.begin(), index_.end(), kNoPoint);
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
