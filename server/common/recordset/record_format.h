#pragma once
// One record of a recordset's data: reading it into the record buffer and
// writing the buffer's values in the record form. The layout is at the top of
// record_format.cpp.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/stream.h"
#include "server/common/recordset/field_kind.h"
#include "server/common/recordset/read_window.h"
#include "server/common/recordset/record_buffer.h"

namespace kuv {

// Records up to this size are read whole; larger ones (long fields) field by
// field, so that a long field's content is read only when asked for.
inline constexpr int64_t kWholeRecordBytes = 16384;

// The leading fixed-size fields of a record layout (those before the first
// text or long field): where each lies after the null bits in a record where
// none of them is null, so that their values are found without walking the
// fields before them.
struct TFixedPrefix {
  TFixedPrefix() = default;
  explicit TFixedPrefix(std::span<const TFieldLayout> fields);
  // Offsets[k]: the bytes the first k fields take (one entry more than the
  // leading fixed-size fields).
  std::vector<int32_t> Offsets{0};
};

// Null-bit bytes a record of fieldCount fields carries: 4 x ceil(count / 32).
int32_t NullBitBytesFor(int32_t fieldCount);

// Reads the record of length bytes at offset in data into buffer, through
// the caller's window onto data. Long fields are remembered by position and
// read only with eagerBlobs. Damaged or short records raise (any Exception);
// nothing outside [offset, offset + length) is taken as the record's. With
// wanted (a flag per field), the fields not wanted are passed over and their
// buffer values left as they were.
void ReadRecord(TStream& data, TReadWindow& window, int64_t offset, int64_t length,
                std::span<const TFieldLayout> fields, bool eagerBlobs, TRecordBuffer& buffer,
                std::span<const uint8_t> wanted = {});

// As ReadRecord for every field, except that a record of up to
// kWholeRecordBytes is copied once into buffer.Record and its values other
// than long fields are located there (buffer.Located) instead of copied into
// Values one by one. Fields of a larger record all go to Values.
void LocateRecord(TStream& data, TReadWindow& window, int64_t offset, int64_t length,
                  std::span<const TFieldLayout> fields, bool eagerBlobs, TRecordBuffer& buffer,
                  const TFixedPrefix& prefix = {});

// Whether two records have the same null-bit count and bits; held's count
// lies within both (a multiple of 4, checked when held was located).
inline bool SameNullBits(const uint8_t* held, const uint8_t* bytes) {
  if (bytes[0] != held[0]) return false;
  // The usual record has one word of bits.
  for (size_t at = 1; at < size_t{held[0]} + 1; at += 4) {
    uint32_t a;
    uint32_t b;
    std::memcpy(&a, held + at, 4);
    std::memcpy(&b, bytes + at, 4);
    if (a != b) return false;
  }
  return true;
}

// LocateRecord, where a record that lies as the one the buffer holds in its
// fixed layout (TRecordBuffer::FixedLayout: the same length, null-bit count
// and bits) is only copied: every located entry already points where its
// value will be. Inline: a pass reads every record through it.
inline void ReadRecordLocated(TStream& data, TReadWindow& window, int64_t offset, int64_t length,
                              std::span<const TFieldLayout> fields, bool eagerBlobs, TRecordBuffer& buffer,
                              const TFixedPrefix& prefix = {}) {
  if (buffer.FixedLayout && static_cast<int64_t>(buffer.Record.size()) == length) {
    const uint8_t* bytes = window.At(data, offset, length);
    if (SameNullBits(reinterpret_cast<const uint8_t*>(buffer.Record.data()), bytes)) {
      std::memcpy(buffer.Record.data(), bytes, static_cast<size_t>(length));
      return;
    }
  }
  LocateRecord(data, window, offset, length, fields, eagerBlobs, buffer, prefix);
}

// Whether none of the first count fields is null in the null bits.
inline bool NoneNullBefore(const uint8_t* bits, size_t count) {
  for (size_t byte = 0; byte < count / 8; ++byte) {
    if (bits[byte]) return false;
  }
  return count % 8 == 0 || (bits[count / 8] & ((1u << (count % 8)) - 1)) == 0;
}

// What the null bits of a record (length bytes, of a layout of fieldCount
// fields) alone tell of one of its leading fixed-size fields, so that a
// reader of that one value neither copies the record nor locates the rest.
enum class TPrefixPlace {
  Null,    // its bit is set
  Placed,  // no field before it is null: it lies at its prefix offset
  Walk,    // the fields must be walked: a null before it, a field past the
           // prefix, or a record whose bits or length the walk would refuse
};

inline TPrefixPlace PlaceInPrefix(const uint8_t* record, int64_t length, size_t fieldCount,
                                  const TFixedPrefix& prefix, size_t field, TStoredField& out) {
  if (field + 1 >= prefix.Offsets.size() || length < 1) return TPrefixPlace::Walk;
  size_t n = record[0];
  if (n % 4 != 0 || n * 8 < fieldCount || static_cast<int64_t>(n) > length - 1) return TPrefixPlace::Walk;
  const uint8_t* bits = record + 1;
  if ((bits[field / 8] >> (field % 8)) & 1) return TPrefixPlace::Null;
  if (!NoneNullBefore(bits, field)) return TPrefixPlace::Walk;
  int64_t at = 1 + static_cast<int64_t>(n) + prefix.Offsets[field];
  int32_t size = prefix.Offsets[field + 1] - prefix.Offsets[field];
  if (length - at < size) return TPrefixPlace::Walk;
  out = {record + at, size};
  return TPrefixPlace::Placed;
}

// Finds every field of the record held whole at record (length bytes) in
// place, without copying: out gets one entry per field. Raises as
// ReadRecord does for a damaged or short record. prefix (of the layout that
// fields begins) places the leading fixed-size fields at once.
void LocateFields(const uint8_t* record, int64_t length, std::span<const TFieldLayout> fields,
                  std::span<TStoredField> out, const TFixedPrefix& prefix = {});

// Appends the null-bit count and bits.
void AppendNullBits(const TBits& bits, std::string& out);
// Appends int32 length + bytes.
void AppendLengthPrefixed(std::string_view bytes, std::string& out);
// Appends a value held in the record buffer in its record form: a sized text
// up to its first NUL and a long field whole, each after its int32 length;
// a fixed-size value as exactly its size (shorter bytes padded with zeros).
void AppendBufferedValue(const TFieldLayout& field, std::string_view value, std::string& out);
// The bytes AppendBufferedValue appends for that value, at most.
size_t BufferedValueBytes(const TFieldLayout& field, std::string_view value);
// A scratch buffer that grew past kKeptScratchBytes gives its memory back:
// a recordset keeps no copy of the largest value it ever wrote.
inline constexpr size_t kKeptScratchBytes = size_t{1} << 20;
void ReleaseLargeScratch(std::string& bytes);

}  // namespace kuv
