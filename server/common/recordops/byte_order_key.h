#pragma once
// TByteOrderKey: the sort fields of a sort key (sort_key.h) rewritten as
// bytes that compare as unsigned bytes (memcmp) in the order of
// CompareKeysDefault, and are the same bytes exactly when it finds the
// fields equal. A radix sort orders them without a comparer.
//
// Per field, in the sort's order: a null byte (0 a value, 1 null: nulls last
// whatever the direction; the other way round for a nulls-first field), then the value, all zeros when null:
//   int32    4 bytes, big-endian, sign bit flipped
//   double   8 bytes, big-endian: the sign bit flipped for a positive number,
//            every bit for a negative one; -0 as 0
//   boolean  1 byte, 0 true, 1 false (true first)
//   text     storage size - 1 bytes, folded as the comparer folds them, up to
//            the first NUL, zeros after it
// A descending field has its value bytes inverted.
#include <cstdint>
#include <optional>
#include <vector>

#include "server/common/recordops/sort_key.h"

namespace kuv {

class TByteOrderKey {
 public:
  // The layout over descs, or none when a field's comparer has no byte order.
  static std::optional<TByteOrderKey> For(const std::vector<TSortFieldDesc>& descs);

  // Bytes of an encoded key.
  int32_t Size() const { return size_; }
  // Writes the fields of sortKey (a key FillSortKey made over the same
  // descriptors) to out. False, with out undefined, for a value that no byte
  // order can follow as the comparer does (a NaN, equal to every number).
  bool Encode(const uint8_t* sortKey, uint8_t* out) const;

 private:
  enum class TKind : uint8_t { Int32, Double, Boolean, Text };
  struct TField {
    TKind Kind;
    bool Descending;
    bool NullsFirst;
    // Of the value in the sort key, after its null byte.
    int32_t From;
    // Value bytes in the encoded key.
    int32_t Size;
  };

  std::vector<TField> fields_;
  int32_t size_ = 0;
};

}  // namespace kuv
