#pragma once
// TWantedPlaces: where the fields a pass reads lie in a record whose fields,
// up to the last one read, are all fixed-size and none of them null. Such a
// record (the usual one of a table of numbers) is served by one check of its
// null bits and one entry per wanted field, instead of a walk over every
// field before the last one read.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "server/common/recordset/field_kind.h"
#include "server/common/recordset/record_buffer.h"

namespace kuv {

class TWantedPlaces {
 public:
  TWantedPlaces() = default;
  // fields: the layout's fields up to the last one read; wanted: a flag per
  // field (empty: every field is read).
  TWantedPlaces(std::span<const TFieldLayout> fields, std::span<const uint8_t> wanted);

  // Puts where each wanted field of the record (length bytes) lies into out
  // (indexed by field) and leaves the other entries alone. False, with out
  // untouched, when the record must be walked field by field: one of the
  // fields is null, the record is damaged or short, or the layout is not one
  // this serves.
  bool Place(const uint8_t* record, int64_t length, std::span<TStoredField> out) const {
    const uint8_t* values = Values(record, length);
    if (!values) return false;
    for (const TPlace& place : places_) out[place.Field] = {values + place.Offset, place.Size};
    return true;
  }
  // What Values checks of a record, apart from the places: a pass over many
  // records keeps a copy among its locals, where its own stores cannot
  // change it (so it is not read again for every record).
  struct TCheck {
    uint32_t NullMask = 0;  // the bits of the fields up to the last read
    // Their values' bytes; past any record's length when none is served.
    int64_t ValueBytes = INT64_MAX / 2;
    const uint8_t* Values(const uint8_t* record, int64_t length) const {
      if (length < 1) return nullptr;
      int64_t bitBytes = record[0];
      if (bitBytes == 0 || bitBytes % 4 != 0 || 1 + bitBytes + ValueBytes > length) return nullptr;
      uint32_t bits;
      std::memcpy(&bits, record + 1, sizeof bits);
      if (bits & NullMask) return nullptr;
      return record + 1 + bitBytes;
    }
  };
  TCheck Check() const { return check_; }
  // Where the record's values begin when Place serves it, else null; each
  // wanted field then lies at its Offset from there. For passes that take a
  // few numbers of every record without an entry per field.
  const uint8_t* Values(const uint8_t* record, int64_t length) const { return check_.Values(record, length); }
  // A wanted field's offset from Values (-1 when the layout is not served).
  int32_t Offset(size_t field) const {
    for (const TPlace& place : places_) {
      if (place.Field == field) return place.Offset;
    }
    return -1;
  }

 private:
  struct TPlace {
    size_t Field;
    int32_t Offset;
    int32_t Size;
  };
  // The bits of the first 32 fields, read as one little-endian word.
  static constexpr size_t kMostFields = 32;

  std::vector<TPlace> places_;  // empty when the layout is not served
  TCheck check_;
};

}  // namespace kuv
