#pragma once
// TFixedJoinRows: the rows a join keeps for a side when every column is
// stored at a fixed size. A row is its null bits (bit i: column i has no
// bytes; 4 bytes for up to 32 columns, else 8) followed by each column's
// bytes at an offset of its own (zeros when null), so every row has one length, a column is found without walking
// the row, and the target's stored record is put together from copies of
// known sizes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace kuv {

class TFixedJoinRows {
 public:
  // One null bit per column in at most 8 bytes.
  static constexpr size_t kMostColumns = 64;

  // Each column's size in the target's records.
  explicit TFixedJoinRows(std::vector<int32_t> sizes);

  size_t RowBytes() const { return row_bytes_; }
  // Writes a row at at from bytesOf(i), column i's stored bytes or nothing
  // when null; answers where the row ends. Bytes beyond the column's size are
  // cut and missing ones are zeros, as the record buffer pads a value.
  template <class BytesOf>
  char* WriteRow(char* at, BytesOf bytesOf) const {
    uint64_t nulls = 0;
    for (size_t i = 0; i < sizes_.size(); ++i) {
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
  // Column i's bytes in row; none when null.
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
  size_t ValueBytes() const { return row_bytes_ - null_bytes_; }

 private:
  std::vector<int32_t> sizes_;
  std::vector<size_t> offsets_;
  size_t null_bytes_;
  size_t row_bytes_;
};

}  // namespace kuv
