#pragma once
// The current record of a recordset: one byte string per field (the stored
// bytes without length prefixes; a sized text keeps a NUL after a read), the
// data position of each long field's content, and the null flags. A record
// read whole is kept as it was stored, and its values are read where they lie
// in it (Located) until a field's bytes are asked for as a string.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "server/common/recordset/bits.h"

namespace kuv {

// A field's stored bytes where its record lies (a text's characters without
// its length); Data is null for a null field.
struct TStoredField {
  const uint8_t* Data = nullptr;
  int32_t Size = 0;
};

// Copies n bytes into a buffer string, and a NUL after them with terminate;
// a string of the right length (the usual case) is only overwritten.
inline void StoreBufferBytes(std::string& out, const uint8_t* bytes, int64_t n, bool terminate) {
  auto size = static_cast<size_t>(n);
  if (out.size() != size + terminate) out.resize(size + terminate);
  // Numbers and dates: copies of a known size, done in place.
  switch (size) {
    case 2: std::memcpy(out.data(), bytes, 2); break;
    case 4: std::memcpy(out.data(), bytes, 4); break;
    case 8: std::memcpy(out.data(), bytes, 8); break;
    default: std::memcpy(out.data(), bytes, size); break;
  }
  if (terminate) out[size] = '\0';
}

struct TRecordBuffer {
  static constexpr int64_t kNoPosition = -1;

  std::vector<std::string> Values;
  // Per field: the data position of a long field's int32 length, remembered
  // while reading the record; kNoPosition when none.
  std::vector<int64_t> BlobPositions;
  // Bit i set: field i is null.
  TBits NullBits;

  // Long fields among the fields: only they have positions to forget.
  bool HasLongFields = false;

  // The bytes of the record last read whole, and per field where its value
  // lies in them; a field whose entry has no Data has its value in Values.
  // Long fields are never located.
  std::string Record;
  std::vector<TStoredField> Located;
  // Located holds every field of the layout at its fixed place in Record and
  // none is null: a next record of the same length and null bits lies the
  // same way, so that its bytes are only copied over Record. Whatever changes
  // Located, NullBits or Record otherwise clears it (Unfix).
  bool FixedLayout = false;

  // A value's bytes wherever they are (a text's NUL, when in Values, included).
  std::string_view Value(size_t field) const {
    const TStoredField& located = Located[field];
    if (located.Data) return {reinterpret_cast<const char*>(located.Data), static_cast<size_t>(located.Size)};
    return Values[field];
  }

  void Unfix() { FixedLayout = false; }

  void ForgetBlobPositions() {
    if (HasLongFields) BlobPositions.assign(BlobPositions.size(), kNoPosition);
  }
};

}  // namespace kuv
