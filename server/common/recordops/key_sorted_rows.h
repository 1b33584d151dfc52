#pragma once
// TKeySortedRows: rows of one length, each behind the bits of its number key
// (NumberOrderBits, a null as kNullNumberBits), written in the order they
// are read and then sorted where they lie by a stable radix sort of whole
// records: a side of a join by one number key is read once, and its rows
// are then read in key order one after the other.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "server/common/recordops/radix_sort.h"

namespace kuv {

class TKeySortedRows {
 public:
  static constexpr size_t kKeyBytes = sizeof(uint64_t);
  // Whether rows of rowBytes fit the radix sort's records.
  static bool Fits(size_t rowBytes) { return Stride(rowBytes) <= static_cast<size_t>(kRadixRecordMaxBytes); }

  // Room for count rows of rowBytes each.
  TKeySortedRows(size_t count, size_t rowBytes);

  // Adds the row of the next record, written by write(at) from at on (rowBytes bytes).
  template <class Write>
  void Add(uint64_t bits, Write write) {
    uint8_t* at = records_->Bytes() + added_ * stride_;
    StoreBits(added_, bits);
    write(reinterpret_cast<char*>(at + kKeyBytes));
    std::memset(at + kKeyBytes + row_bytes_, 0, stride_ - kKeyBytes - row_bytes_);
    ++added_;
  }
  // Gives each row the bits recode(bits) of its bits, before Sort.
  template <class Coder>
  void Recode(Coder recode) {
    for (size_t at = 0; at < added_; ++at) StoreBits(at, recode(Bits(at)));
  }
  // Puts the rows added in key order; rows of one key keep their order.
  void Sort() { RadixSortRecords(records_->Bytes(), static_cast<int64_t>(added_), static_cast<int32_t>(stride_), kKeyBytes); }

  size_t Count() const { return added_; }
  uint64_t Bits(size_t at) const {
    uint64_t key;
    std::memcpy(&key, records_->Bytes() + at * stride_, sizeof key);
    return std::endian::native == std::endian::little ? __builtin_bswap64(key) : key;
  }
  const char* Row(size_t at) const { return reinterpret_cast<const char*>(records_->Bytes() + at * stride_ + kKeyBytes); }

 private:
  // A record: the key, the row, zeros up to a whole number of words.
  static size_t Stride(size_t rowBytes) { return (kKeyBytes + rowBytes + 7) / 8 * 8; }
  // Big-endian, so that the key's bytes compare as the numbers do.
  void StoreBits(size_t at, uint64_t bits) {
    uint64_t key = std::endian::native == std::endian::little ? __builtin_bswap64(bits) : bits;
    std::memcpy(records_->Bytes() + at * stride_, &key, sizeof key);
  }

  size_t row_bytes_;
  size_t stride_;
  size_t added_ = 0;
  std::unique_ptr<TRadixBuffer> records_;
};

}  // namespace kuv
