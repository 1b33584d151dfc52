#include "reports/dashboards/grid/data_points.h"

#include <algorithm>

#include "reports/dashboards/cube/cube.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {
namespace {

const Variant kNullValue = Variant::Null();
const std::string kNoText;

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

std::span<const std::string> TDataPointItem::FieldNames() const {
  return fields_ ? std::span<const std::string>(fields_->Names) : std::span<const std::string>();
}

std::span<const std::string> TDataPointItem::Expressions() const {
  return fields_ ? std::span<const std::string>(fields_->Expressions) : std::span<const std::string>();
}

const std::string& TDataPointItem::Caption() const { return measure_ ? measure_->Caption : kNoText; }
const std::string& TDataPointItem::Format() const { return measure_ ? measure_->Format : kNoText; }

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

const TDataPointFields& TDataPoints::FieldsFor(const std::vector<std::string>& asked) {
  for (auto it = fields_.rbegin(); it != fields_.rend(); ++it)
    if (it->Cube == cube_ && it->Asked == asked) return *it;
  TDataPointFields& fields = fields_.emplace_back();
  fields.Asked = asked;
  fields.Cube = cube_;
  for (const std::string& name : asked) {
    if (cube_ && cube_->IsFact(name)) continue;
    fields.Names.push_back(name);
    const int def = cube_ ? cube_->Schema().IndexOf(name) : -1;
    fields.Expressions.push_back(def >= 0 ? cube_->Schema().GetItem(def).Expression : std::string());
  }
  return fields;
}

std::vector<std::string>& TDataPoints::ValueChunk(size_t count) {
  if (value_chunks_.empty() || value_chunks_.back().capacity() - value_chunks_.back().size() < count)
    value_chunks_.emplace_back().reserve(std::max(count, kValueChunk));
  return value_chunks_.back();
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
  TDataPointItem& point = items_[at];
  point.Rect = rect;
  const TDataPointFields& fields = FieldsFor(fieldNames);
  point.fields_ = &fields;
  if (fields.Names.empty()) return point;
  std::vector<std::string>& values = ValueChunk(fields.Names.size());
  point.values_ = values.data() + values.size();
  point.value_count_ = uint32_t(fields.Names.size());
  for (const std::string& name : fields.Names) {
    const int field = block.FieldIndex(name);
    const Variant& value = field >= 0 ? block.Values[size_t(field)].at(size_t(item)) : kNullValue;
    values.push_back(cube_ ? cube_->DisplayText(name, value) : value.ToString());
  }
  return point;
}

void TDataPoints::SetMeasure(TDataPointItem& point, const std::string& caption, const std::string& format) {
  auto same = [&](const TDataPointMeasure& m) { return m.Caption == caption && m.Format == format; };
  auto found = std::find_if(measures_.rbegin(), measures_.rend(), same);
  point.measure_ = found != measures_.rend() ? &*found : &measures_.emplace_back(TDataPointMeasure{caption, format});
}

void TDataPoints::Clear() {
  index_.Clear();
  items_.clear();
  fields_.clear();
  measures_.clear();
  value_chunks_.clear();
}

void TDataPoints::SelectInRect() {
  SelectedCount = 0;
  for (TDataPointItem& item : items_) {
    item.Selected = RectsIntersect(item.Rect, SelectionRect);
    SelectedCount += item.Selected;
  }
}

}  // namespace kuv
