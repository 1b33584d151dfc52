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
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/stream.h"
#include "platform/values/variant.h"
#include "reports/rendering/pages/gm_units.h"

namespace kuv {

class TGmValueList {
 public:
  TGmValueList();
  ~TGmValueList();
  TGmValueList(const TGmValueList&) = delete;
  TGmValueList& operator=(const TGmValueList&) = delete;

  void SetBoolean(std::string_view name, bool value);
  bool GetBoolean(std::string_view name, bool def) const;
  void SetInteger(std::string_view name, int32_t value);
  int32_t GetInteger(std::string_view name, int32_t def) const;
  void SetExtended(std::string_view name, Extended value);
  Extended GetExtended(std::string_view name, Extended def) const;
  void SetString(std::string_view name, std::string_view value);
  std::string GetString(std::string_view name, std::string_view def) const;
  void SetExtPoint(std::string_view name, TGmExtPoint value);
  TGmExtPoint GetExtPoint(std::string_view name, TGmExtPoint def) const;
  void SetExtRect(std::string_view name, const TGmExtRect& value);
  TGmExtRect GetExtRect(std::string_view name, const TGmExtRect& def) const;
  void SetIntPoint(std::string_view name, TPoint value) { SetExtPoint(name, {Extended(value.X), Extended(value.Y)}); }

  // Empty (unassigned) when absent; read back as the form carries it.
  Variant GetValue(std::string_view name) const;
  Variant GetValueDef(std::string_view name, const Variant& def) const;
  int32_t Count() const { return int32_t(entries_.size()); }
  void Clear();

  void SaveToStream(TStream& stream) const;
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
  const TEntry* Find(std::string_view name) const { return Find(name, NameKey(name)); }
  // With the name's key (NameKey), which a setter works out once.
  const TEntry* Find(std::string_view name, uint64_t key) const;
  static uint64_t NameKey(std::string_view name);
  // The text of a text entry; empty for another form or no entry.
  std::string_view TextOf(const TEntry* entry) const;
  // The raw bytes of a point or rectangle value: empty when absent or
  // empty; a value of another form is converted into held.
  std::string_view RawBytes(std::string_view name, size_t size, std::string& held) const;
  // Puts the encoded type and value under name (head, then tail: a text's
  // type and length, then its bytes): in place of its old value, else at
  // the end.
  void Put(std::string_view name, std::string_view head, std::string_view tail = {});
  // Adds an entry of a name not present.
  void Append(std::string_view name, uint64_t key, std::string_view head, std::string_view tail);
  void Index(size_t entry);
  void Replace(size_t entry, std::string_view typedValue);
  // Room for size more bytes of the record at its end; answers where they go.
  char* Extend(size_t size);
  // A record in memory already in the list's own form taken as it lies;
  // false, with nothing read, for one the general reading converts or refuses.
  bool LoadInPlace(TMemoryStream& stream);

  // The record as written, its count first (filled in when saved), in its
  // first used_ bytes: the rest is room kept for entries to come, so that
  // an entry is copied in without the string's growth and filling.
  mutable std::string bytes_;
  size_t used_ = sizeof(int32_t);
  std::vector<TEntry> entries_;
  std::unique_ptr<std::unordered_map<std::string, size_t>> index_;
  uint64_t names_ = 0;  // the bits of the names' keys (NameBit)
};

}  // namespace kuv
