#pragma once
// TKeySortedRows: rows of one length, each behind its number key, put in key
// order as they are read. The keys are known first, as codes below 2^width
// (0 for a null, the others in the order of their numbers): their counts by
// leading bits give every record's bucket its room, so each row is written
// once, straight into its bucket, in the order the records come (a stable
// placement). Buckets are about as large as the cache, so each is then
// sorted where it lies by a stable radix sort of whole records, in the
// cache; where codes are few (not many more than the rows, as a join's
// integer keys often are) and the rows not too many, every bucket holds
// one code and the rows are in key order already. A side of a join by one
// number key thus needs no second array of its rows (nor fresh memory for
// one), and its rows are then read in key order one after the other.
// Codes of at most 32 bits are kept in 4 bytes; where every bucket holds one
// code, none is kept: a place's code is the bucket it lies in, and rows lie
// one after the other with no padding (fewer bytes, and fewer lines, written
// at random).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "server/common/recordops/byte_runs.h"
#include "server/common/recordops/radix_sort.h"

namespace kuv {

class TKeySortedRows {
 public:
  // Whether rows of rowBytes fit the radix sort's records.
  static bool Fits(size_t rowBytes) { return Stride(kWideKeyBytes, rowBytes) <= static_cast<size_t>(kRadixRecordMaxBytes); }

  // Room for a row of rowBytes for each of codes (every one below 2^width,
  // width at most 64), the records' codes in the order they will be added.
  // Codes given here and to Add are each less by less, apart from 0 (a
  // null's): a caller whose codes all lie above less spares a pass that
  // rewrites them.
  TKeySortedRows(std::span<const uint64_t> codes, int width, size_t rowBytes, uint64_t less = 0);

  // Adds the row of the next record, of code, written by write(at) from at
  // on (rowBytes bytes).
  template <class Write>
  void Add(uint64_t code, Write write) {
    code = Less(code);
    uint8_t* at = Place(code);
    if (key_bytes_ != 0) StoreKey(at, code << key_shift_);
    write(reinterpret_cast<char*>(at + key_bytes_));
  }
  // The same for a row copied from row: a narrow key goes out with the
  // row's first bytes in one store (the rows are written to places at
  // random, and fewer stores per row keep more of them in flight).
  void AddCopy(uint64_t code, const char* row) {
    code = Less(code);
    uint8_t* at = Place(code);
    if (key_bytes_ == kNarrowKeyBytes) return CopyBehindWord(at, NarrowKey(code << key_shift_), row, row_bytes_);
    if (key_bytes_ != 0) StoreKey(at, code << key_shift_);
    CopyFewBytes(reinterpret_cast<char*>(at + key_bytes_), row, row_bytes_);
  }
  // AddCopy for the rows of every record, one after the other from rows,
  // each of its code in codes. Where each bucket is one code, in a loop of
  // its own that keeps the layout in registers (the rows' stores could
  // alias the members).
  void AddCopies(std::span<const uint64_t> codes, const char* rows) {
    if (key_bytes_ != 0) {
      for (size_t i = 0; i < codes.size(); ++i) AddCopy(codes[i], rows + i * row_bytes_);
      return;
    }
    uint8_t* const records = records_->Bytes();
    uint64_t* const ends = ends_.data();
    const size_t bytes = row_bytes_;
    const uint64_t less = less_;
    // The rows land at random: each one's line is asked for a few rows
    // ahead, so that its store does not wait for it.
    constexpr size_t kAhead = 16;
    const size_t ahead = codes.size() > kAhead ? codes.size() - kAhead : 0;
    for (size_t i = 0; i < codes.size(); ++i) {
      if (i < ahead) __builtin_prefetch(records + ends[Less(codes[i + kAhead], less)] * bytes, 1);
      CopyFewBytes(reinterpret_cast<char*>(records + ends[Less(codes[i], less)]++ * bytes), rows + i * bytes, bytes);
    }
  }
  // After every record is added: sorts the buckets that hold several codes.
  void Sort();

  size_t Count() const { return count_; }
  // The code of the record at place at in key order. Quickest when the
  // places asked for go forward (as a merge reads them).
  uint64_t Code(size_t at) const {
    return key_bytes_ != 0 ? LoadKey(records_->Bytes() + at * stride_) >> key_shift_ : CodeBucket(at);
  }
  // The place after the last record of the code of the record at place at.
  size_t EndOfCode(size_t at) const {
    if (key_bytes_ == 0) return ends_[CodeBucket(at)];
    const uint64_t code = Code(at);
    do ++at;
    while (at < count_ && Code(at) == code);
    return at;
  }
  // The records before place at are read no more: their memory goes back
  // to the system as it fills large pieces.
  void GiveBackBefore(size_t at) { records_->GiveBackBefore(at * stride_); }
  const char* Row(size_t at) const { return reinterpret_cast<const char*>(records_->Bytes() + at * stride_ + key_bytes_); }
  // The bytes from one row to the next.
  size_t Stride() const { return stride_; }

 private:
  static constexpr size_t kWideKeyBytes = sizeof(uint64_t);
  static constexpr size_t kNarrowKeyBytes = sizeof(uint32_t);
  // At most 2^17 buckets: their counts stay in the cache.
  static constexpr int kBucketBits = 17;
  // Buckets of about this many bytes are sorted in the cache.
  static constexpr size_t kBucketBytes = 256 << 10;
  // Bits of a code that choose its bucket: as many buckets as keep each
  // about as large as the cache with rows spread evenly (few enough that
  // the rows written to each stay in the cache until a line is full).
  static int BucketBits(size_t count, size_t stride);
  // Most codes per record, and most bytes of records, for which each code
  // has a bucket of its own.
  static constexpr size_t kCodesPerRecord = 4;
  static constexpr size_t kCountingBytes = 64 << 20;
  // How far a code is moved down to give its bucket.
  static int BucketShift(size_t count, int width, size_t stride);
  // The bytes of a record's key: none where each bucket holds one code.
  static size_t KeyBytes(int width, int bucketShift) { return bucketShift == 0 ? 0 : KeptKeyBytes(width); }
  static size_t KeptKeyBytes(int width) { return width <= 32 ? kNarrowKeyBytes : kWideKeyBytes; }

  // The bucket (with no key kept, the code) of the record at place at: the
  // first whose end is past it, looked for from the last one found.
  uint64_t CodeBucket(size_t at) const {
    if (at < (last_bucket_ == 0 ? 0 : ends_[last_bucket_ - 1])) {
      last_bucket_ = static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.end(), at) - ends_.begin());
    }
    while (ends_[last_bucket_] <= at) ++last_bucket_;
    return last_bucket_;
  }

  // A code as given, less less (0 stays 0).
  static uint64_t Less(uint64_t code, uint64_t less) { return code == 0 ? 0 : code - less; }
  uint64_t Less(uint64_t code) const { return Less(code, less_); }
  // The room of the next record of code in its bucket.
  uint8_t* Place(uint64_t code) {
    uint8_t* at = records_->Bytes() + ends_[code >> bucket_shift_]++ * stride_;
    // The padding lies within the last word: zeroed first as a whole word,
    // then the key and the row write over what is theirs, so that the sort
    // compares and moves known bytes. Records without a key have none.
    if (key_bytes_ != 0) std::memset(at + stride_ - sizeof(uint64_t), 0, sizeof(uint64_t));
    return at;
  }
  // A record: the key, the row, zeros up to a whole number of words (only
  // a record with a key is sorted; one without is its row alone).
  static size_t Stride(size_t keyBytes, size_t rowBytes) {
    return keyBytes == 0 ? rowBytes : (keyBytes + rowBytes + 7) / 8 * 8;
  }
  // A narrow key as its bytes lie in memory.
  static uint32_t NarrowKey(uint64_t key) {
    return std::endian::native == std::endian::little ? __builtin_bswap32(static_cast<uint32_t>(key))
                                                      : static_cast<uint32_t>(key);
  }
  // Big-endian, so that the key's bytes compare as the codes do.
  void StoreKey(uint8_t* record, uint64_t key) const {
    if (key_bytes_ == kNarrowKeyBytes) {
      uint32_t narrow = NarrowKey(key);
      std::memcpy(record, &narrow, sizeof narrow);
      return;
    }
    uint64_t wide = std::endian::native == std::endian::little ? __builtin_bswap64(key) : key;
    std::memcpy(record, &wide, sizeof wide);
  }
  uint64_t LoadKey(const uint8_t* record) const {
    if (key_bytes_ == kNarrowKeyBytes) {
      uint32_t narrow;
      std::memcpy(&narrow, record, sizeof narrow);
      return std::endian::native == std::endian::little ? __builtin_bswap32(narrow) : narrow;
    }
    uint64_t wide;
    std::memcpy(&wide, record, sizeof wide);
    return std::endian::native == std::endian::little ? __builtin_bswap64(wide) : wide;
  }

  size_t count_;
  size_t row_bytes_;
  uint64_t less_;
  int bucket_shift_;
  size_t key_bytes_;
  // The code moved up by whole bytes, as far as the key has room: the bits
  // that vary within a bucket (its code's lowest) then start on a byte, so
  // that they span as few of the bytes the bucket's sort passes over as they can.
  int key_shift_;
  size_t stride_;
  // Per bucket, where its next record goes: its end once every record is added.
  // A megabyte where every code has its bucket: from the blocks kept for
  // reuse, whose pages are touched already, not from fresh heap pages.
  TLargeVector<uint64_t> ends_;
  std::unique_ptr<TRadixBuffer> records_;
  // CodeBucket's last answer.
  mutable size_t last_bucket_ = 0;
};

}  // namespace kuv
