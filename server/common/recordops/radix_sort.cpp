#include "server/common/recordops/radix_sort.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace kuv {

namespace {
// Ranges up to this many bytes are sorted from their last key byte, in cache.
constexpr int64_t kRadixCacheBytes = 512 << 10;
// Ranges up to this many records are sorted by insertion.
constexpr int64_t kRadixInsertionCount = 24;

using TByteCounts = std::array<int64_t, 256>;

// A record of Words 64-bit words: copies compile to word moves.
template <int Words>
struct TRadixRecord {
  uint64_t Word[Words];
};

template <int Words>
class TRadixSorter {
 public:
  using TRecord = TRadixRecord<Words>;

  explicit TRadixSorter(int32_t keyBytes)
      : key_bytes_(keyBytes), split_counts_(static_cast<size_t>(keyBytes)), split_ends_(static_cast<size_t>(keyBytes)) {}

  // Sorts the records at from by their key bytes from byte on and leaves
  // them at to, which is from or the other of the two arrays (each as
  // large as the range). Parts of a split sort from the array they were
  // distributed to into the one their result belongs in, so the range is
  // never copied back whole after a split.
  void Sort(TRecord* from, TRecord* other, int64_t count, int32_t byte, TRecord* to) {
    while (byte < key_bytes_) {
      if (count <= kRadixInsertionCount) break;
      if (count * static_cast<int64_t>(sizeof(TRecord)) <= kRadixCacheBytes) return SortFromLast(from, other, count, byte, to);
      // Splits recurse once per key byte at most: the counts of each byte
      // live in the sorter, not on the stack.
      TByteCounts& counts = split_counts_[static_cast<size_t>(byte)];
      counts.fill(0);
      for (int64_t i = 0; i < count; ++i) ++counts[Byte(from[i], byte)];
      if (counts[Byte(from[0], byte)] != count) return SplitByByte(from, other, count, byte, to);
      ++byte;  // every record shares this byte
    }
    SortByInsertion(from, count, byte);
    MoveTo(from, count, to);
  }

 private:
  static uint8_t Byte(const TRecord& record, int32_t byte) { return reinterpret_cast<const uint8_t*>(&record)[byte]; }

  static void MoveTo(const TRecord* from, int64_t count, TRecord* to) {
    if (from != to) std::memcpy(to, from, static_cast<size_t>(count) * sizeof(TRecord));
  }

  // Moves the records to `to` in the order of their byte at byte, records of
  // one value in their order; ends: where each value's records end there.
  static void Distribute(const TRecord* from, TRecord* to, int64_t count, int32_t byte, const TByteCounts& counts,
                         TByteCounts& ends) {
    int64_t sum = 0;
    for (int value = 0; value < 256; ++value) {
      ends[value] = sum;
      sum += counts[value];
    }
    for (int64_t i = 0; i < count; ++i) to[ends[Byte(from[i], byte)]++] = from[i];
  }

  int Compare(const TRecord& a, const TRecord& b, int32_t byte) const {
    return std::memcmp(reinterpret_cast<const uint8_t*>(&a) + byte, reinterpret_cast<const uint8_t*>(&b) + byte,
                       static_cast<size_t>(key_bytes_ - byte));
  }

  void SortByInsertion(TRecord* range, int64_t count, int32_t byte) const {
    for (int64_t i = 1; i < count; ++i) {
      TRecord record = range[i];
      int64_t at = i;
      for (; at > 0 && Compare(record, range[at - 1], byte) < 0; --at) range[at] = range[at - 1];
      range[at] = record;
    }
  }

  // Distributes the records by the byte into the other array, then sorts
  // each part by the bytes after it, from there into to.
  void SplitByByte(TRecord* from, TRecord* other, int64_t count, int32_t byte, TRecord* to) {
    const TByteCounts& counts = split_counts_[static_cast<size_t>(byte)];
    TByteCounts& ends = split_ends_[static_cast<size_t>(byte)];
    Distribute(from, other, count, byte, counts, ends);
    bool toOther = to == other;
    for (int value = 0; value < 256; ++value) {
      int64_t start = ends[value] - counts[value];
      if (counts[value] == 0) continue;
      TRecord* part = other + start;
      Sort(part, from + start, counts[value], byte + 1, toOther ? part : from + start);
    }
  }

  // Least significant byte first: each pass is stable, so the last one
  // leaves the range in key order. Bytes the whole range shares are skipped.
  void SortFromLast(TRecord* range, TRecord* scratch, int64_t count, int32_t byte, TRecord* to) {
    int32_t bytes = key_bytes_ - byte;
    last_counts_.assign(static_cast<size_t>(bytes), TByteCounts{});
    for (int64_t i = 0; i < count; ++i) {
      const auto* key = reinterpret_cast<const uint8_t*>(&range[i]) + byte;
      for (int32_t b = 0; b < bytes; ++b) ++last_counts_[static_cast<size_t>(b)][key[b]];
    }
    TRecord* from = range;
    TRecord* into = scratch;
    TByteCounts ends;
    for (int32_t b = bytes - 1; b >= 0; --b) {
      const TByteCounts& counts = last_counts_[static_cast<size_t>(b)];
      if (counts[Byte(from[0], byte + b)] == count) continue;
      Distribute(from, into, count, byte + b, counts, ends);
      std::swap(from, into);
    }
    MoveTo(from, count, to);
  }

  int32_t key_bytes_;
  std::vector<TByteCounts> split_counts_;
  std::vector<TByteCounts> split_ends_;
  std::vector<TByteCounts> last_counts_;
};

template <int Words>
void SortWords(uint8_t* records, int64_t count, int32_t keyBytes) {
  using TRecord = TRadixRecord<Words>;
  TRadixBuffer scratch(static_cast<size_t>(count) * sizeof(TRecord));
  TRadixSorter<Words> sorter(keyBytes);
  auto* range = reinterpret_cast<TRecord*>(records);
  sorter.Sort(range, reinterpret_cast<TRecord*>(scratch.Bytes()), count, 0, range);
}
}  // namespace

void RadixSortRecords(uint8_t* records, int64_t count, int32_t recordSize, int32_t keyBytes) {
  if (recordSize % 8 != 0 || recordSize <= 0 || recordSize > kRadixRecordMaxBytes || keyBytes > recordSize) {
    throw std::invalid_argument("Invalid radix record size " + std::to_string(recordSize));
  }
  if (count < 2) return;
  switch (recordSize / 8) {
    case 1: return SortWords<1>(records, count, keyBytes);
    case 2: return SortWords<2>(records, count, keyBytes);
    case 3: return SortWords<3>(records, count, keyBytes);
    case 4: return SortWords<4>(records, count, keyBytes);
    case 5: return SortWords<5>(records, count, keyBytes);
    case 6: return SortWords<6>(records, count, keyBytes);
    case 7: return SortWords<7>(records, count, keyBytes);
    default: return SortWords<8>(records, count, keyBytes);
  }
}

}  // namespace kuv
