#include "server/common/recordops/number_columns.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/core/large_block_allocator.h"
#include "server/common/recordset/read_window.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
// The most bytes one record takes in the columns: a number and a null flag
// per field, packed in the widest forms.
int64_t MostRecordBytes(size_t fields) { return static_cast<int64_t>(fields * (sizeof(double) + 1)); }

// The null flags of a batch without a null.
constexpr uint8_t kNoNulls[TNumberColumns::kBatch] = {};

struct TEntry {
  int32_t Offset;
  int32_t Length;
};

std::vector<uint8_t> IntegerFields(TkuvRecordset& recordset, const std::vector<int32_t>& fields) {
  std::vector<uint8_t> integers;
  for (int32_t field : fields) integers.push_back(recordset.FieldLayout(field).Kind == TValueKind::Integer);
  return integers;
}

// Whether any of the n flags is set: eight at a time, as most batches have
// none.
bool AnySet(const uint8_t* flags, size_t n) {
  uint64_t any = 0;
  size_t r = 0;
  for (; r + sizeof any <= n; r += sizeof any) {
    uint64_t eight;
    std::memcpy(&eight, flags + r, sizeof eight);
    any |= eight;
  }
  for (; r < n; ++r) any |= flags[r];
  return any != 0;
}

TEntry EntryAt(const uint8_t* entries, size_t r) {
  TEntry entry;
  std::memcpy(&entry, entries + r * TNumberColumns::kEntryBytes, sizeof entry);
  return entry;
}

// Whether each of the n entries starts where the one before it ends, in
// 4-byte integers (wrapping), compared without a branch per entry.
bool Following(const uint8_t* entries, size_t n) {
  uint32_t apart = 0;
  for (size_t r = 1; r < n; ++r) {
    const TEntry before = EntryAt(entries, r - 1);
    const TEntry entry = EntryAt(entries, r);
    apart |= static_cast<uint32_t>(entry.Offset) - static_cast<uint32_t>(before.Offset) -
             static_cast<uint32_t>(before.Length);
  }
  return apart == 0;
}
}  // namespace

TNumberColumns::TNumberColumns(TkuvRecordset& recordset, std::vector<int32_t> fields, int64_t count,
                               const uint8_t* firstEntries, size_t firstCount)
    : fields_(std::move(fields)), integers_(IntegerFields(recordset, fields_)), count_(count),
      data_(&recordset.Data()), data_bytes_(recordset.Data().GetSize()),
      first_entries_(firstEntries, firstEntries + firstCount * kEntryBytes),
      batches_(static_cast<size_t>((count + kBatch - 1) / kBatch)), parts_(batches_.size() * fields_.size()) {}

void TNumberColumns::Allocate() {
  if (block_) return;
  // Room for every batch unpacked (and aligned); written only as far as the
  // packed batches reach.
  const auto bytes = static_cast<size_t>(count_ * MostRecordBytes(fields_.size())) +
                     batches_.size() * fields_.size() * 2 * alignof(double);
  void* block = bytes >= kLargeBlockBytes ? AllocateLargeBlock(bytes, false) : std::malloc(bytes);
  if (!block) throw std::bad_alloc();
  block_ = {static_cast<uint8_t*>(block), TFree{bytes}};
}

void TNumberColumns::TFree::operator()(uint8_t* block) const {
  if (Bytes >= kLargeBlockBytes) FreeLargeBlock(block, Bytes);
  else std::free(block);
}

bool TNumberColumns::Fits(size_t fields, int64_t count) {
  // Fresh memory is slow to come in the first time it is written (on a
  // virtual machine 260 MB took longer than a filter's pass over 10 million
  // records of 95 bytes): larger columns would pay back only after many
  // filters. Within a quarter of what a read window keeps, as the records
  // come first.
  constexpr int64_t kMostBytes = int64_t{64} << 20;
  return count * MostRecordBytes(fields) <= std::min(kMostBytes, TReadWindow::Budget() / 4);
}

bool TNumberColumns::Matches(TkuvRecordset& recordset, std::span<const int32_t> fields, int64_t count,
                             const uint8_t* firstEntries, size_t firstCount) const {
  if (count != count_ || &recordset.Data() != data_ || recordset.Data().GetSize() != data_bytes_ ||
      firstCount * kEntryBytes != first_entries_.size() ||
      std::memcmp(first_entries_.data(), firstEntries, first_entries_.size()) != 0) {
    return false;
  }
  // Columns still to fill are filled by a pass that reads exactly their
  // fields: one of fewer would leave the others' columns empty.
  if (!filled_) return std::ranges::equal(fields, fields_);
  return std::ranges::all_of(fields, [this](int32_t field) { return std::ranges::binary_search(fields_, field); });
}

size_t TNumberColumns::Take(size_t bytes) {
  const size_t at = used_;
  used_ += (bytes + alignof(double) - 1) / alignof(double) * alignof(double);
  return at;
}

size_t TNumberColumns::Packed(const double* numbers, size_t n, bool integers, TPackedForm& form) {
  int32_t scaled[kBatch];
  form = integers ? IntegerFormOf(numbers, n, scaled) : PackedFormOf(numbers, n, scaled);
  const size_t at = Take(form.Width * n);
  Pack(form, numbers, scaled, n, block_.get() + at);
  return at;
}

void TNumberColumns::Keep(int64_t first, const uint8_t* entries, size_t n, std::span<const TFieldNumbers> batches) {
  const int64_t start = EntryAt(entries, 0).Offset;
  int32_t least = std::numeric_limits<int32_t>::max();
  int64_t total = 0;
  for (size_t r = 0; r < n; ++r) {
    const int32_t length = EntryAt(entries, r).Length;
    least = std::min(least, length);
    total += length;
  }
  // Following compares ends in 4-byte integers: records of a batch that ends
  // within them follow one another when those ends do.
  if (start < 0 || least < 1 || start + total > std::numeric_limits<int32_t>::max() || !Following(entries, n)) return;
  const auto batch = static_cast<size_t>(first / kBatch);
  for (size_t slot = 0; slot < fields_.size(); ++slot) {
    TPart& part = parts_[batch * fields_.size() + slot];
    part.At = Packed(batches[slot].Numbers, n, integers_[slot] != 0, part.Form);
    if (AnySet(batches[slot].Nulls, n)) {
      part.NullsAt = Take(n);
      std::memcpy(block_.get() + part.NullsAt, batches[slot].Nulls, n);
    }
  }
  batches_[batch] = {start, start + total};
}

bool TNumberColumns::Holds(int64_t first, const uint8_t* entries, size_t n) const {
  const TBatchPlace& place = batches_[static_cast<size_t>(first / kBatch)];
  const TEntry last = EntryAt(entries, n - 1);
  // Records of unchanged data that follow one another from the same start to
  // the same end are the very records kept: each one's end is where the next
  // one starts.
  return place.Start >= 0 && EntryAt(entries, 0).Offset == place.Start &&
         int64_t{last.Offset} + last.Length == place.End && Following(entries, n);
}

const TNumberColumns::TPart& TNumberColumns::Part(int32_t field, int64_t first) const {
  const auto slot = static_cast<size_t>(std::ranges::lower_bound(fields_, field) - fields_.begin());
  return parts_[static_cast<size_t>(first / kBatch) * fields_.size() + slot];
}

TFieldNumbers TNumberColumns::Batch(int32_t field, int64_t first) const {
  const TPart& part = Part(field, first);
  const uint8_t* packed = block_.get() + part.At;
  const uint8_t* nulls = part.NullsAt == kNone ? kNoNulls : block_.get() + part.NullsAt;
  if (part.Form.Width == sizeof(double)) return {reinterpret_cast<const double*>(packed), nullptr, {}, nulls};
  return {nullptr, packed, part.Form, nulls};
}

}  // namespace kuv
