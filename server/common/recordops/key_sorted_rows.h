#pragma once
// TKeySortedRows: rows of one length, each behind the bits of its number key
// (NumberOrderBits, a null as kNullNumberBits), written in the order they
// are read and then sorted where they lie by a stable radix sort of whole
// records: a side of a join by one number key is read once, and its rows
// are then read in key order one after the other. Keys recoded to fit 32
// bits move to records of a 4-byte key, so the sort and the merge pass over
// fewer bytes.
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
  static constexpr size_t kNarrowKeyBytes = sizeof(uint32_t);
  // Whether rows of rowBytes fit the radix sort's records.
  static bool Fits(size_t rowBytes) { return Stride(kKeyBytes, rowBytes) <= static_cast<size_t>(kRadixRecordMaxBytes); }

  // Room for count rows of rowBytes each.
  TKeySortedRows(size_t count, size_t rowBytes);

  // Adds the row of the next record, written by write(at) from at on (rowBytes bytes).
  template <class Write>
  void Add(uint64_t bits, Write write) {
    uint8_t* at = records_->Bytes() + added_ * stride_;
    StoreBits(at, bits, key_bytes_);
    write(reinterpret_cast<char*>(at + key_bytes_));
    ClearPadding(at, key_bytes_, stride_);
    ++added_;
  }
  // Gives each row the bits recode(bits) of its bits, before Sort. With
  // keyBytes of kNarrowKeyBytes every recoded key is below 2^32 and the
  // records are laid out again behind keys of 4 bytes.
  template <class Coder>
  void Recode(Coder recode, size_t keyBytes = kKeyBytes) {
    size_t stride = Stride(keyBytes, row_bytes_);
    uint8_t* records = records_->Bytes();
    for (size_t at = 0; at < added_; ++at) {
      uint64_t bits = recode(Bits(at));
      // No later than where it was: the records move towards the start,
      // each over bytes already read.
      uint8_t* to = records + at * stride;
      std::memmove(to + keyBytes, records + at * stride_ + key_bytes_, row_bytes_);
      StoreBits(to, bits, keyBytes);
      ClearPadding(to, keyBytes, stride);
    }
    key_bytes_ = keyBytes;
    stride_ = stride;
  }
  // Puts the rows added in key order; rows of one key keep their order.
  void Sort() {
    RadixSortRecords(records_->Bytes(), static_cast<int64_t>(added_), static_cast<int32_t>(stride_),
                     static_cast<int32_t>(key_bytes_));
  }

  size_t Count() const { return added_; }
  // The key of the record at at (below 2^32 with narrow keys).
  uint64_t Bits(size_t at) const {
    const uint8_t* record = records_->Bytes() + at * stride_;
    if (key_bytes_ == kNarrowKeyBytes) {
      uint32_t key;
      std::memcpy(&key, record, sizeof key);
      return std::endian::native == std::endian::little ? __builtin_bswap32(key) : key;
    }
    uint64_t key;
    std::memcpy(&key, record, sizeof key);
    return std::endian::native == std::endian::little ? __builtin_bswap64(key) : key;
  }
  const char* Row(size_t at) const { return reinterpret_cast<const char*>(records_->Bytes() + at * stride_ + key_bytes_); }

 private:
  // A record: the key, the row, zeros up to a whole number of words.
  static size_t Stride(size_t keyBytes, size_t rowBytes) { return (keyBytes + rowBytes + 7) / 8 * 8; }
  // Big-endian, so that the key's bytes compare as the numbers do.
  static void StoreBits(uint8_t* record, uint64_t bits, size_t keyBytes) {
    if (keyBytes == kNarrowKeyBytes) {
      auto narrow = static_cast<uint32_t>(bits);
      uint32_t key = std::endian::native == std::endian::little ? __builtin_bswap32(narrow) : narrow;
      std::memcpy(record, &key, sizeof key);
      return;
    }
    uint64_t key = std::endian::native == std::endian::little ? __builtin_bswap64(bits) : bits;
    std::memcpy(record, &key, sizeof key);
  }
  // The sort compares whole records' key bytes only, but moves the padding:
  // zeros keep it from reading memory never written.
  void ClearPadding(uint8_t* record, size_t keyBytes, size_t stride) const {
    std::memset(record + keyBytes + row_bytes_, 0, stride - keyBytes - row_bytes_);
  }

  size_t row_bytes_;
  size_t stride_;
  size_t key_bytes_ = kKeyBytes;
  size_t added_ = 0;
  std::unique_ptr<TRadixBuffer> records_;
};

}  // namespace kuv
