// Byte form of a variant tag bag (integers little-endian):
//
//   count                      int32
//   count times, in insertion order:
//     name                     int32 length + characters
//     type                     16-bit variant type
//     value by type:
//       0 Empty, 1 Null                  nothing
//       2 Smallint, 3 Integer, 17 Byte   int32           (read: Integer)
//       4 Single, 5 Double,
//       6 Currency, 7 Date               8-byte double   (read: Double; a date as its day count)
//       8 OleStr, 256 String             int32 length + characters (read: String)
//       11 Boolean                       16-bit, -1 or 0 (read: non-zero is true)
//       other                            nothing         (read: Empty)
//
// Values of other types are narrowed before writing, so no entry is ever
// written with a type whose value would be lost.
#include "server/common/streams/variant_tag_bag.h"

#include <algorithm>
#include <climits>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/streams/kuv_stream.h"
#include "server/common/streams/variant_narrowing.h"

namespace kuv {

namespace {
// An entry takes at least its name length and its type.
constexpr int64_t kMinEntryBytes = 6;
constexpr int kIndexSlack = 60;

bool CarriedByTagBag(TVarType type) {
  switch (type) {
    case varEmpty: case varNull: case varSmallint: case varInteger: case varByte: case varSingle:
    case varDouble: case varCurrency: case varDate: case varOleStr: case varString: case varBoolean:
      return true;
    default:
      return false;
  }
}

// The bag's bytes, built in one string: a bag is written once per page
// object, so this stays clear of the stream's per-value calls.
class TBagBytes {
 public:
  explicit TBagBytes(size_t expected) { bytes_.reserve(expected); }
  template <class T>
  void Fixed(T value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void Text(std::string_view text) {
    if (text.size() > static_cast<size_t>(INT32_MAX))
      throw Exception("Text too long for TkuvVariantTagBag.SaveToStream");
    Fixed(static_cast<int32_t>(text.size()));
    bytes_.append(text);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

void WriteTaggedValue(TBagBytes& out, const Variant& value) {
  switch (value.VarType()) {
    case varSmallint: case varInteger: case varByte:
      out.Fixed(static_cast<int32_t>(value.ToInt()));
      break;
    case varSingle: case varDouble: case varCurrency: case varDate:
      out.Fixed(value.ToDouble());
      break;
    case varOleStr: case varString:
      out.Text(value.RawText());
      break;
    case varBoolean:
      out.Fixed(static_cast<int16_t>(value.ToBool() ? -1 : 0));
      break;
    default:
      break;
  }
}

Variant ReadTaggedValue(TkuvStream& in, TVarType type) {
  switch (type) {
    case varNull: return Variant::Null();
    case varSmallint: case varInteger: case varByte: return Variant(in.ReadInteger());
    case varSingle: case varDouble: case varCurrency: case varDate: return Variant(in.ReadDouble());
    case varOleStr: case varString: return Variant(in.ReadExact(in.ReadInteger()));
    case varBoolean: {
      int16_t flag;
      in.ReadBuffer(&flag, sizeof flag);
      return Variant(flag != 0);
    }
    default: return Variant();
  }
}

[[noreturn]] void RaiseIndexError(int32_t position) {
  throw Exception("List index out of bounds (" + std::to_string(position) + ")");
}
}  // namespace

void TkuvVariantTagBag::CreateIndex() {
  index_ = std::make_unique<THashList>(kIndexBuckets);
  index_->SetCompareMode(THashCompare::IgnoreCase);
}

void TkuvVariantTagBag::Clear() {
  if (index_) index_->Clear();
  entries_.clear();
}

// Small bags (a page object's record holds about a dozen names) are
// searched in order: building a hash index for each would cost more than it
// saves.
int64_t TkuvVariantTagBag::PositionOf(std::string_view name) const {
  if (!index_) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].Name.size() == name.size() && SameTextAscii(entries_[i].Name, name))
        return static_cast<int64_t>(i);
    return -1;
  }
  void* data = nullptr;
  if (!index_->Find(name, data)) return -1;
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(data));
}

void TkuvVariantTagBag::AddToIndex(std::string_view name, size_t position) {
  if (!index_) {
    if (entries_.size() < kUnindexedEntries) return;
    CreateIndex();
    for (size_t i = 0; i < entries_.size(); ++i) index_->Add(entries_[i].Name, reinterpret_cast<void*>(i));
  }
  index_->Add(name, reinterpret_cast<void*>(position));
}

Variant TkuvVariantTagBag::GetValue(std::string_view name) const { return GetValueDef(name, Variant()); }

Variant TkuvVariantTagBag::GetValueDef(std::string_view name, const Variant& def) const {
  int64_t position = PositionOf(name);
  return position < 0 ? def : entries_[static_cast<size_t>(position)].Value;
}

std::string TkuvVariantTagBag::NameAt(int32_t position) const {
  if (!used_) return {};
  if (position < 0 || position >= Count()) RaiseIndexError(position);
  return entries_[static_cast<size_t>(position)].Name;
}

const Variant& TkuvVariantTagBag::ValueAt(int32_t position) const {
  if (position < 0 || position >= Count()) RaiseIndexError(position);
  return entries_[static_cast<size_t>(position)].Value;
}

// With more than one collision in five items and fewer buckets than items,
// the index is rebuilt with as many buckets as items and some slack.
void TkuvVariantTagBag::GrowIndexWhenCrowded() {
  int items = index_->Count();
  if (items == 0) return;
  bool crowded = static_cast<double>(index_->Collisions()) / items > 0.2;
  if (!crowded || static_cast<int64_t>(index_->BucketCount()) + kIndexSlack >= items) return;
  index_->SetCapacity(items + kIndexSlack);
  for (size_t i = 0; i < entries_.size(); ++i) AddToIndex(entries_[i].Name, i);
}

void TkuvVariantTagBag::SetValue(std::string_view name, const Variant& value) {
  used_ = true;
  if (int64_t position = PositionOf(name); position >= 0) {
    entries_[static_cast<size_t>(position)].Value = value;
    return;
  }
  if (index_) GrowIndexWhenCrowded();
  AddToIndex(name, entries_.size());
  if (entries_.empty()) entries_.reserve(kUnindexedEntries);
  entries_.push_back({std::string(name), value});
}

void TkuvVariantTagBag::SaveToStream(TStream& stream) const {
  constexpr size_t kTypicalEntryBytes = 24;
  TBagBytes out(sizeof(int32_t) + entries_.size() * kTypicalEntryBytes);
  out.Fixed(Count());
  for (const TEntry& entry : entries_) {
    Variant value = NarrowVariantForStream(entry.Value, CarriedByTagBag, "TkuvVariantTagBag.SaveToStream");
    out.Text(entry.Name);
    out.Fixed(static_cast<uint16_t>(value.VarType()));
    WriteTaggedValue(out, value);
  }
  stream.WriteBuffer(out.Bytes().data(), static_cast<int64_t>(out.Bytes().size()));
}

bool TkuvVariantTagBag::LoadFromStream(TStream& stream) {
  used_ = true;
  Clear();
  TkuvStream in(stream);
  int32_t count;
  if (in.Read(&count, sizeof count) != sizeof count) return false;
  // Sized for the entries the stream can hold, whatever count it claims.
  int64_t room = std::max<int64_t>(0, in.GetSize() - in.Position()) / kMinEntryBytes;
  int64_t expected = std::clamp<int64_t>(count, 0, room);
  entries_.reserve(static_cast<size_t>(expected));
  if (expected > static_cast<int64_t>(kUnindexedEntries)) {
    if (!index_) CreateIndex();
    index_->SetCapacity(static_cast<int>(expected) + kIndexSlack);
  }
  for (int32_t i = 0; i < count; ++i) {
    std::string name = in.ReadExact(in.ReadInteger());
    TVarType type = in.ReadWord();
    Variant value = ReadTaggedValue(in, type);
    if (!index_ && PositionOf(name) >= 0) throw Exception("Duplicated item: " + name);
    AddToIndex(name, entries_.size());
    entries_.push_back({std::move(name), std::move(value)});
  }
  return true;
}

}  // namespace kuv
