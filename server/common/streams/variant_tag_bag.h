#pragma once
// TkuvVariantTagBag: named variant values in insertion order, one entry per
// name, with a hash index once it grows past a few entries (names compare with
// a..z folded). The byte form is
// listed at the top of variant_tag_bag.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/stream.h"
#include "platform/values/variant.h"
#include "server/common/hash/hash_list.h"

namespace kuv {

class TkuvVariantTagBag {
 public:
  TkuvVariantTagBag() = default;
  virtual ~TkuvVariantTagBag() = default;
  TkuvVariantTagBag(const TkuvVariantTagBag&) = delete;
  TkuvVariantTagBag& operator=(const TkuvVariantTagBag&) = delete;

  void Clear();
  // Empty (unassigned) when absent.
  Variant GetValue(std::string_view name) const;
  Variant GetValueDef(std::string_view name, const Variant& def) const;
  // Replaces the value of a present name, else appends an entry.
  void SetValue(std::string_view name, const Variant& value);
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // Raises "List index out of bounds (<position>)" outside the entries.
  std::string NameAt(int32_t position) const;
  const Variant& ValueAt(int32_t position) const;

  // Built in memory and written with one write. A value of a type the form
  // does not carry is narrowed (Int64 to Double when exact...) or refused
  // with "Can not store a variant of type (<name>) in TkuvVariantTagBag.SaveToStream".
  void SaveToStream(TStream& stream) const;
  // Empties the bag and reads it; false when the count cannot be read. A
  // truncated entry raises the stream's read error, a repeated name
  // "Duplicated item: " + name.
  bool LoadFromStream(TStream& stream);

 private:
  struct TEntry {
    std::string Name;
    Variant Value;
  };
  static constexpr int kIndexBuckets = 60;
  // Up to this many entries the names are searched without an index.
  static constexpr size_t kUnindexedEntries = 16;

  void CreateIndex();
  int64_t PositionOf(std::string_view name) const;  // -1 when absent
  void AddToIndex(std::string_view name, size_t position);
  void GrowIndexWhenCrowded();

  std::unique_ptr<THashList> index_;
  std::vector<TEntry> entries_;
  // Set by the first write or read: a bag never used answers an empty name.
  bool used_ = false;
};

}  // namespace kuv
