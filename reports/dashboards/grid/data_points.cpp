/*
 * Registers chart points in chunked storage and finds them by rectangle through a hash index. The
 * index leads to positions and compares against the rectangle stored in the item, so a point's
 * Rect must not change while it is registered. count_ tells how many items are live; those past it
 * may still hold old content, which Add resets before use.
 */
#include "reports/dashboards/grid/data_points.h"

#include <algorithm>
#include <stdexcept>

#include "reports/dashboards/cube/cube.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {
namespace {

const Variant kNullValue = Variant::Null();

// Empties a point written before, keeping the capacity of its lists and texts.
void Reset(TDataPointItem& item) {
  item.FieldNames.clear();
  item.Values.clear();
  item.Expressions.clear();
  item.Rect = {};
  item.Selected = false;
  item.Colour = 0;
  item.Value = 0;
  item.Caption.clear();
  item.Format.clear();
}

// Every coordinate reaches the low bits the index uses: points of one chart
// differ in a few low bits of each, and a weaker mix clusters them into long probes.
size_t RectHash(const TRect& rect) {
  // The cast through uint32_t stops sign extension: a Top of -1 fills the low half with 0xFFFFFFFF
  // and leaves Left alone in the high half.
  const uint64_t a = (uint64_t(uint32_t(rect.Left)) << 32) | uint32_t(rect.Top);
  const uint64_t b = (uint64_t(uint32_t(rect.Right)) << 32) | uint32_t(rect.Bottom);
  uint64_t hash = a * 0x9E3779B97F4A7C15ULL + b;
  hash = (hash ^ (hash >> 32)) * 0xBF58476D1CE4E5B9ULL;
  hash = (hash ^ (hash >> 29)) * 0x94D049BB133111EBULL;
  return size_t(hash ^ (hash >> 32));
}

}  // namespace

int TBlockValues::FieldIndex(const std::string& name) const {
  auto found = std::find(Names.begin(), Names.end(), name);
  return found == Names.end() ? -1 : static_cast<int>(found - Names.begin());
}

// The comparison is strict, so rectangles that only touch do not meet: with one ending at Right 10
// and the other starting at Left 10, 10 < 10 is false.
bool RectsIntersect(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

TDataPoints::TDataPoints(TkuvCube* cube) : cube_(cube), index_(kInitialCapacity) {}

TDataPoints::~TDataPoints() { TDataPointChunks::Give(chunks_); }

bool TDataPoints::Contains(const TRect& rect) const {
  return index_.Contains(RectHash(rect), [&](uint32_t position) { return At(position).Rect == rect; });
}

TDataPointItem& TDataPoints::Items(int i) {
  if (i < 0 || size_t(i) >= count_) throw std::out_of_range("TDataPoints::Items");
  return At(size_t(i));
}

const TDataPointItem& TDataPoints::Items(int i) const { return const_cast<TDataPoints*>(this)->Items(i); }

TDataPointItem& TDataPoints::Append() {
  // After Clear the old chunks are filled first. With one chunk, position 1024 takes a second and
  // lands in chunk 1 at offset 0.
  if (count_ == chunks_.size() * kChunkItems) chunks_.push_back(TDataPointChunks::Take());
  return At(count_++);
}

std::string TDataPoints::KeyOf(const TRect& rect) {
  return std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," + std::to_string(rect.Right) + "," +
         std::to_string(rect.Bottom);
}

TDataPointItem& TDataPoints::Add(const TRect& rect, const std::vector<std::string>& fieldNames, int item,
                                 const TBlockValues& block) {
  // Room is made before Slot, because `at` refers into the index and must stay valid until the
  // position is written.
  index_.MakeRoom(count_, [this](size_t position) { return RectHash(At(position).Rect); });
  uint32_t& at = index_.Slot(RectHash(rect), [&](uint32_t position) { return At(position).Rect == rect; });
  if (at == TFlatIndex::kNone) {
    at = uint32_t(count_);
    Append();
  }
  TDataPointItem* slot = &At(at);
  Reset(*slot);  // new, or drawn again: registered anew
  // Reset emptied Rect, and the index compares against it, so it is restored before any further
  // lookup.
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
    // A missing cube or a field the schema does not know gives an empty expression, so the three
    // lists stay parallel.
    const int def = cube_ ? cube_->Schema().IndexOf(name) : -1;
    slot->Expressions.push_back(def >= 0 ? cube_->Schema().GetItem(def).Expression : std::string());
  }
  return *slot;
}

void TDataPoints::Clear() {
  index_.Clear();
  count_ = 0;
}

void TDataPoints::SelectInRect() {
  SelectedCount = 0;
  for (size_t i = 0; i < count_; ++i) {
    TDataPointItem& item = At(i);
    item.Selected = RectsIntersect(item.Rect, SelectionRect);
    SelectedCount += item.Selected;
  }
}

}  // namespace kuv
