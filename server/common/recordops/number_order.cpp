#include "server/common/recordops/number_order.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

namespace kuv {

uint64_t NumberOrderBits(double value) {
  if (value == 0) value = 0;  // -0 compares equal to 0
  auto bits = std::bit_cast<uint64_t>(value);
  // Negative numbers order backwards by their bits: flip them all; positive
  // ones go above every negative one.
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  return bits == kNullNumberBits ? kNullNumberBits + 1 : bits;
}

namespace {
uint64_t LeadingBits(const uint8_t* record) {
  uint64_t bits;
  std::memcpy(&bits, record, sizeof bits);
  return bits;
}

// A stable radix sort of count records of stride bytes by the 64 bits at
// their start, a digit of 8 bits a pass between data and other; copy moves
// one record. True when the sorted records end in other.
template <class Copy>
bool SortedIntoOther(uint8_t* data, uint8_t* other, size_t count, size_t stride, Copy copy) {
  constexpr int kDigitBits = 8;
  constexpr size_t kBuckets = size_t{1} << kDigitBits;
  // Counts of every digit in one pass; a digit that all records share needs no pass.
  std::array<std::array<size_t, kBuckets>, 64 / kDigitBits> counts{};
  for (size_t i = 0; i < count; ++i) {
    uint64_t bits = LeadingBits(data + i * stride);
    for (size_t d = 0; d < counts.size(); ++d) ++counts[d][(bits >> (d * kDigitBits)) & (kBuckets - 1)];
  }
  bool inOther = false;
  for (size_t d = 0; d < counts.size(); ++d) {
    std::array<size_t, kBuckets>& digitCount = counts[d];
    if (count == 0 || digitCount[(LeadingBits(data) >> (d * kDigitBits)) & (kBuckets - 1)] == count) continue;
    size_t start = 0;
    for (size_t& c : digitCount) start += std::exchange(c, start);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* record = data + i * stride;
      copy(other + digitCount[(LeadingBits(record) >> (d * kDigitBits)) & (kBuckets - 1)]++ * stride, record);
    }
    std::swap(data, other);
    inOther = !inOther;
  }
  return inOther;
}

template <class T, class Copy>
void SortVector(TLargeVector<T>& records, size_t stride, Copy copy) {
  TLargeVector<T> other(records.size());
  auto* data = reinterpret_cast<uint8_t*>(records.data());
  size_t count = records.size() * sizeof(T) / stride;
  if (SortedIntoOther(data, reinterpret_cast<uint8_t*>(other.data()), count, stride, copy)) records.swap(other);
}
}  // namespace

void SortNumberKeys(TLargeVector<TNumberKey>& keys) {
  SortVector(keys, sizeof(TNumberKey), [](uint8_t* to, const uint8_t* from) { std::memcpy(to, from, sizeof(TNumberKey)); });
}

void SortNumberRecords(TLargeVector<uint64_t>& records, size_t recordWords) {
  size_t stride = recordWords * sizeof(uint64_t);
  SortVector(records, stride, [stride](uint8_t* to, const uint8_t* from) { std::memcpy(to, from, stride); });
}

}  // namespace kuv
