#pragma once
// TFixedJoinRows: the rows a join keeps for a side when every column is
// stored at a fixed size. A row holds the columns the side gives (kept): its
// null bits (bit i: column i has no bytes; one byte per 8 columns) followed
// by each kept column's bytes at an offset of its own (zeros when null), so
// every row has one length, a column is found without walking the row, and
// the target's stored record is put together from copies of known sizes.
// A side keeps no bytes for a column it has no field for: rows are as narrow
// as the side's own columns.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "server/common/recordops/byte_runs.h"

namespace kuv {

class TFixedJoinRows {
 public:
  // One null bit per column in at most 8 bytes.
  static constexpr size_t kMostColumns = 64;

  // Each column's size in the target's records; kept: bit i, column i is in the rows.
  TFixedJoinRows(std::vector<int32_t> sizes, uint64_t kept);

  size_t RowBytes() const { return row_bytes_; }
  // Writes a row at at from bytesOf(i), kept column i's stored bytes or
  // nothing when null; answers where the row ends. Bytes beyond the column's
  // size are cut and missing ones are zeros, as the record buffer pads a value.
  template <class BytesOf>
  char* WriteRow(char* at, BytesOf bytesOf) const {
    uint64_t nulls = 0;
    for (size_t i : kept_) {
      std::optional<std::string_view> bytes = bytesOf(i);
      auto size = static_cast<size_t>(sizes_[i]);
      if (bytes && bytes->size() >= size) {
        Copy(i, bytes->data(), at + offsets_[i]);
        continue;
      }
      size_t given = bytes ? bytes->size() : 0;
      if (!bytes) nulls |= uint64_t{1} << i;
      else std::memcpy(at + offsets_[i], bytes->data(), given);
      std::memset(at + offsets_[i] + given, 0, size - given);
    }
    // Byte b holds the bits of columns 8b to 8b + 7, lowest first.
    for (size_t b = 0; b < null_bytes_; ++b) at[b] = static_cast<char>(nulls >> (8 * b));
    return at + row_bytes_;
  }
  // Writes a row without nulls whose kept columns are copied from values by runs (RunsFrom).
  char* WriteRow(char* at, const char* values, const TByteRuns& runs) const {
    // One byte for up to 8 columns, the usual row, set without a call.
    if (null_bytes_ == 1) at[0] = 0;
    else std::memset(at, 0, null_bytes_);
    runs.Copy(values, at);
    return at + row_bytes_;
  }
  // The copies that put a row together from values where each kept column
  // i lies at placeOf(i) (negative: not at a place of its own, and there
  // are no runs).
  template <class PlaceOf>
  std::optional<TByteRuns> RunsFrom(PlaceOf placeOf) const {
    TByteRuns runs;
    for (size_t i : kept_) {
      int32_t place = placeOf(i);
      if (place < 0) return std::nullopt;
      runs.Add(static_cast<uint32_t>(place), static_cast<uint32_t>(offsets_[i]), static_cast<uint32_t>(sizes_[i]));
    }
    return runs;
  }
  // Whether some column of row is null.
  bool HasNulls(const char* row) const {
    if (null_bytes_ == 1) return row[0] != 0;
    for (size_t b = 0; b < null_bytes_; ++b) {
      if (row[b] != 0) return true;
    }
    return false;
  }
  size_t Offset(size_t i) const { return offsets_[i]; }
  size_t Size(size_t i) const { return static_cast<size_t>(sizes_[i]); }
  // Kept column i's bytes in row; none when null.
  const char* Column(const char* row, size_t i) const {
    uint8_t nulls;
    std::memcpy(&nulls, row + i / 8, 1);
    return (nulls >> (i % 8)) & 1 ? nullptr : row + offsets_[i];
  }
  // Copies column i's bytes from from to at; answers where they end.
  char* Copy(size_t i, const char* from, char* at) const {
    switch (sizes_[i]) {
      case 8:
        std::memcpy(at, from, 8);
        return at + 8;
      case 4:
        std::memcpy(at, from, 4);
        return at + 4;
      default:
        std::memcpy(at, from, static_cast<size_t>(sizes_[i]));
        return at + sizes_[i];
    }
  }
  // The bytes of a record holding every column.
  size_t ValueBytes() const;

 private:
  std::vector<int32_t> sizes_;
  std::vector<size_t> kept_;
  // By column; a column not kept has none.
  std::vector<size_t> offsets_;
  size_t null_bytes_;
  size_t row_bytes_;
};

}  // namespace kuv
