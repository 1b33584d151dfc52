#pragma once
// TGmValueList: the named-value list of every page record, in the byte form
// of a variant tag bag (count, then per entry: name, 16-bit variant type,
// value), with typed accessors. Forms in the list:
//
//   accessor          variant type   bytes
//   boolean           11             2
//   integer           3              4, signed
//   extended          5 (double)     8: the 80-bit value narrowed to a double
//   string            256            32-bit length + bytes
//   extended point    256            length 20 + X, Y as 10-byte extended values
//   extended rect     256            length 40 + Left, Top, Right, Bottom likewise
//   integer point     256            as an extended point
//
// Each getter answers its default when the name is absent; a point or
// rectangle getter also when the stored text is empty, and otherwise takes
// exactly 20 or 40 bytes (a shorter text raises "Invalid point value").
//
// Every finished page writes one list per object, so the list keeps its
// record already encoded: a setter appends (or overwrites) bytes and saving
// is one write. Names compare with a..z folded; a name set again keeps its
// place and takes the new value.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/stream.h"
#include "platform/values/variant.h"
#include "reports/rendering/pages/extended_codec.h"
#include "reports/rendering/pages/gm_units.h"

namespace kuv {

// A record's pieces: names of a few characters, compared with a..z folded,
// and typed values.
namespace gm_value_names {

constexpr char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A name's first 8 characters folded, packed: most names are shorter, so
// that one comparison finds them.
constexpr uint64_t NameKey(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < name.size() && i < sizeof key; ++i) key |= uint64_t(uint8_t(Fold(name[i]))) << (8 * i);
  return key;
}

// Two bits per name key in one of four 64-bit words: a list whose names'
// bits lack one of a name's has no such name, so that a list being built
// looks up only new names (in one word of 64, an object's names met others'
// a few times a record: a text box's "XY2", a polyline's points).
struct TNameBits {
  size_t Word;
  uint64_t Bits;
};
constexpr TNameBits NameBits(uint64_t key) {
  const uint64_t hash = key * 0x9E3779B97F4A7C15ull;
  return {size_t(hash >> 62), uint64_t(1) << ((hash >> 56) & 63) | uint64_t(1) << ((hash >> 50) & 63)};
}

// A type and a fixed-size value, laid out as written.
class TTyped {
 public:
  // Room for the largest: a type, a length and a rectangle's four values.
  static constexpr size_t kCapacity = 48;
  explicit TTyped(uint16_t type) { Add(type); }
  template <class T>
  TTyped& Add(T value) {
    std::memcpy(bytes_ + size_, &value, sizeof value);
    size_ += sizeof value;
    return *this;
  }
  TTyped& AddExtended(Extended value) {
    EncodeExtended(value, bytes_ + size_);
    size_ += kExtendedBytes;
    return *this;
  }
  std::string_view View() const { return {bytes_, size_}; }
  const char* Data() const { return bytes_; }
  size_t Size() const { return size_; }

 private:
  static_assert(kCapacity >= 2 + 4 + 4 * kExtendedBytes);
  char bytes_[kCapacity];
  size_t size_ = 0;
};

}  // namespace gm_value_names

class TGmValueList {
 public:
  TGmValueList();
  ~TGmValueList();
  TGmValueList(const TGmValueList&) = delete;
  TGmValueList& operator=(const TGmValueList&) = delete;

  using TTyped = gm_value_names::TTyped;

  // The setters go into each call: a page's objects set their few names by
  // the thousand, and a name written in the call has its key (NameKey)
  // worked out when compiled.
  [[gnu::always_inline]] void SetBoolean(std::string_view name, bool value) { Put(name, TTyped(varBoolean).Add(int16_t(value ? -1 : 0))); }
  bool GetBoolean(std::string_view name, bool def) const;
  [[gnu::always_inline]] void SetInteger(std::string_view name, int32_t value) { Put(name, TTyped(varInteger).Add(value)); }
  int32_t GetInteger(std::string_view name, int32_t def) const;
  [[gnu::always_inline]] void SetExtended(std::string_view name, Extended value) { Put(name, TTyped(varDouble).Add(double(value))); }
  Extended GetExtended(std::string_view name, Extended def) const;
  [[gnu::always_inline]] void SetString(std::string_view name, std::string_view value) {
    Put(name, TTyped(varString).Add(TextSize(value)), value);
  }
  std::string GetString(std::string_view name, std::string_view def) const;
  [[gnu::always_inline]] void SetExtPoint(std::string_view name, TGmExtPoint value) {
    Put(name, TTyped(varString).Add(int32_t(2 * kExtendedBytes)).AddExtended(value.X).AddExtended(value.Y));
  }
  TGmExtPoint GetExtPoint(std::string_view name, TGmExtPoint def) const;
  [[gnu::always_inline]] void SetExtRect(std::string_view name, const TGmExtRect& value) {
    TTyped typed(varString);
    typed.Add(int32_t(4 * kExtendedBytes));
    for (Extended side : {value.Left, value.Top, value.Right, value.Bottom}) typed.AddExtended(side);
    Put(name, typed);
  }
  TGmExtRect GetExtRect(std::string_view name, const TGmExtRect& def) const;
  void SetIntPoint(std::string_view name, TPoint value) { SetExtPoint(name, {Extended(value.X), Extended(value.Y)}); }

  // Empty (unassigned) when absent; read back as the form carries it.
  Variant GetValue(std::string_view name) const;
  Variant GetValueDef(std::string_view name, const Variant& def) const;
  int32_t Count() const { return int32_t(count_); }
  void Clear();

  void SaveToStream(TStream& stream) const;
  // The record as SaveToStream writes it, valid until the list changes.
  std::string_view Record() const;
  // Empties the list and reads one; false when the count cannot be read. A
  // truncated entry raises the stream's read error, a repeated name
  // "Duplicated item: " + name.
  bool LoadFromStream(TStream& stream);

 private:

  // Where an entry lies in bytes_: its name, then its type and value.
  struct TEntry {
    size_t Name;
    uint32_t NameSize;
    size_t Value;  // at the 16-bit type
    size_t ValueSize;  // type included
    uint64_t Key;  // the name's first 8 characters folded (NameKey)
  };
  // Past this many entries names are found through an index. The records
  // of page objects, written by the thousand, stay below it: a scan of
  // their few packed name keys costs less than building an index for each.
  static constexpr size_t kUnindexedEntries = 32;

  std::string_view NameOf(const TEntry& entry) const { return {bytes_.data() + entry.Name, entry.NameSize}; }
  const TEntry* Find(std::string_view name) const { return Find(name, gm_value_names::NameKey(name)); }
  // With the name's key, which a setter works out once.
  const TEntry* Find(std::string_view name, uint64_t key) const {
    const gm_value_names::TNameBits bits = gm_value_names::NameBits(key);
    return (names_[bits.Word] & bits.Bits) == bits.Bits ? FindKnown(name, key) : nullptr;
  }
  // Find for a name whose bits the list's names have.
  const TEntry* FindKnown(std::string_view name, uint64_t key) const;

  static int32_t TextSize(std::string_view text) {
    if (text.size() > size_t(INT32_MAX)) TextTooLong();
    return int32_t(text.size());
  }
  [[noreturn]] static void TextTooLong();
  // The text of a text entry; empty for another form or no entry.
  std::string_view TextOf(const TEntry* entry) const;
  // The raw bytes of a point or rectangle value: empty when absent or
  // empty; a value of another form is converted into held.
  std::string_view RawBytes(std::string_view name, size_t size, std::string& held) const;
  // Puts the encoded type and value under name (head, then tail: a text's
  // type and length, then its bytes): in place of its old value, else at
  // the end. Put and Append go into each setter's call, where the name's
  // size is known: their copies become a few moves.
  [[gnu::always_inline]] void Put(std::string_view name, const TTyped& head, std::string_view tail = {}) {
    const uint64_t key = gm_value_names::NameKey(name);
    if (const TEntry* present = Find(name, key)) return Replace(size_t(present - entries_.data()), head.View(), tail);
    Append(name, key, head, tail);
  }
  // Adds an entry of a name not present. The head is copied whole, in one
  // size: the bytes past its end lie in the room kept past the record's end
  // and are written over by what comes next.
  [[gnu::always_inline]] void Append(std::string_view name, uint64_t key, const TTyped& head, std::string_view tail) {
    const int32_t nameSize = TextSize(name);
    const size_t size = sizeof nameSize + name.size() + head.Size() + tail.size();
    if (bytes_.size() - used_ < size + TTyped::kCapacity) Grow(size + TTyped::kCapacity);
    const size_t at = used_ + sizeof nameSize;
    char* entry = bytes_.data() + at;
    std::memcpy(entry - sizeof nameSize, &nameSize, sizeof nameSize);
    std::memcpy(entry, name.data(), name.size());
    std::memcpy(entry + name.size(), head.Data(), TTyped::kCapacity);
    if (!tail.empty()) std::memcpy(entry + name.size() + head.Size(), tail.data(), tail.size());
    used_ += size;
    AddEntry({at, uint32_t(nameSize), at + name.size(), head.Size() + tail.size(), key});
  }
  // Takes the entry into entries_, its name into names_ and the index.
  [[gnu::always_inline]] void AddEntry(const TEntry& entry) {
    if (count_ == entriesRoom_) GrowEntries();
    entries_[count_++] = entry;
    const gm_value_names::TNameBits bits = gm_value_names::NameBits(entry.Key);
    names_[bits.Word] |= bits.Bits;
    if (index_ || count_ > kUnindexedEntries) Index(count_ - 1);
  }
  void Index(size_t entry);
  void GrowEntries();
  void Replace(size_t entry, std::string_view head, std::string_view tail);
  // Room for size more bytes past the record's end.
  void Grow(size_t size);
  // A record in memory already in the list's own form taken as it lies;
  // false, with nothing read, for one the general reading converts or refuses.
  bool LoadInPlace(TMemoryStream& stream);

  // The record as written, its count first (filled in when saved), in its
  // first used_ bytes: the rest is room kept for entries to come, so that
  // an entry is copied in without the string's growth and filling.
  mutable std::string bytes_;
  size_t used_ = sizeof(int32_t);
  // The entries in the first count_ places: the rest is room kept, so that
  // an entry is stored without the vector's growth check out of line.
  std::vector<TEntry> entries_;
  size_t entriesRoom_;  // entries_.size(), kept where a setter reads it without a division
  size_t count_ = 0;
  std::unique_ptr<std::unordered_map<std::string, size_t>> index_;
  uint64_t names_[4] = {};  // the bits of the names' keys (NameBits)
};

}  // namespace kuv
