#include "server/common/recordops/number_columns.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/large_block_allocator.h"
#include "server/common/recordset/field_kind.h"
#include "server/common/recordset/read_window.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
// The most bytes one record takes in the columns: its length, and a number
// and a null flag per field.
int64_t MostRecordBytes(size_t fields) {
  return static_cast<int64_t>(sizeof(uint16_t) + fields * (sizeof(double) + 1));
}

// Columns start on a cache line.
size_t Aligned(size_t bytes) { return (bytes + 63) / 64 * 64; }

// The null flags of a field that has none.
constexpr uint8_t kNoNulls[TNumberColumns::kBatch] = {};

struct TEntry {
  int32_t Offset;
  int32_t Length;
};

TEntry EntryAt(const uint8_t* entries, size_t r) {
  TEntry entry;
  std::memcpy(&entry, entries + r * TNumberColumns::kEntryBytes, sizeof entry);
  return entry;
}
}  // namespace

TNumberColumns::TNumberColumns(TkuvRecordset& recordset, std::vector<int32_t> fields, int64_t count,
                               const uint8_t* firstEntries, size_t firstCount)
    : fields_(std::move(fields)), count_(count), data_(&recordset.Data()), data_bytes_(recordset.Data().GetSize()),
      first_entries_(firstEntries, firstEntries + firstCount * kEntryBytes),
      batch_starts_(static_cast<size_t>((count + kBatch - 1) / kBatch), -1), has_nulls_(fields_.size(), 0) {
  for (int32_t field : fields_) kinds_.push_back(recordset.FieldLayout(field).Kind);
}

bool TNumberColumns::Integral(size_t slot) const { return kinds_[slot] == TValueKind::Integer; }

void TNumberColumns::Allocate() {
  if (block_) return;
  const auto count = static_cast<size_t>(count_);
  size_t bytes = Aligned(count * sizeof(uint16_t));
  for (size_t slot = 0; slot < fields_.size(); ++slot) {
    column_at_.push_back(bytes);
    bytes += Aligned(count * (Integral(slot) ? sizeof(int32_t) : sizeof(double)));
  }
  for (size_t slot = 0; slot < fields_.size(); ++slot) {
    nulls_at_.push_back(bytes);
    bytes += Aligned(count);
  }
  block_ = {static_cast<uint8_t*>(AllocateZeroedBytes(bytes)), TFree{bytes}};
  lengths_ = reinterpret_cast<uint16_t*>(block_.get());
}

void TNumberColumns::TFree::operator()(uint8_t* block) const { FreeZeroedBytes(block, Bytes); }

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

void TNumberColumns::Keep(int64_t first, const uint8_t* entries, size_t n, std::span<const double* const> numbers,
                          std::span<const uint8_t* const> nulls) {
  uint16_t* lengths = lengths_ + first;
  const int64_t start = EntryAt(entries, 0).Offset;
  int64_t next = start;
  bool following = start >= 0;
  for (size_t r = 0; r < n; ++r) {
    const TEntry entry = EntryAt(entries, r);
    following &= entry.Offset == next && entry.Length >= 1 && entry.Length <= std::numeric_limits<uint16_t>::max();
    lengths[r] = static_cast<uint16_t>(entry.Length);
    next = int64_t{entry.Offset} + entry.Length;
  }
  if (!following) return;
  batch_starts_[static_cast<size_t>(first / kBatch)] = start;
  for (size_t slot = 0; slot < fields_.size(); ++slot) {
    if (Integral(slot)) {
      // The numbers came from 4-byte integers: they go back exactly.
      int32_t* column = reinterpret_cast<int32_t*>(Column(slot)) + first;
      for (size_t r = 0; r < n; ++r) column[r] = static_cast<int32_t>(numbers[slot][r]);
    } else {
      std::memcpy(reinterpret_cast<double*>(Column(slot)) + first, numbers[slot], n * sizeof(double));
    }
    if (std::any_of(nulls[slot], nulls[slot] + n, [](uint8_t null) { return null != 0; })) {
      has_nulls_[slot] = 1;
      std::memcpy(block_.get() + nulls_at_[slot] + first, nulls[slot], n);
    }
  }
}

bool TNumberColumns::Holds(int64_t first, const uint8_t* entries, size_t n) const {
  const int64_t start = batch_starts_[static_cast<size_t>(first / kBatch)];
  if (start < 0) return false;
  const uint16_t* lengths = lengths_ + first;
  // Every entry is compared, without a branch: the batch is taken or left whole.
  int64_t next = start;
  uint64_t differ = 0;
  for (size_t r = 0; r < n; ++r) {
    const TEntry entry = EntryAt(entries, r);
    differ |= static_cast<uint64_t>(entry.Offset - next) | static_cast<uint32_t>(entry.Length - lengths[r]);
    next += lengths[r];
  }
  return differ == 0;
}

const double* TNumberColumns::Numbers(int32_t field, int64_t first, size_t n, double* scratch) const {
  const size_t slot = Slot(field);
  if (!Integral(slot)) return reinterpret_cast<const double*>(Column(slot)) + first;
  const int32_t* column = reinterpret_cast<const int32_t*>(Column(slot)) + first;
  for (size_t r = 0; r < n; ++r) scratch[r] = column[r];
  return scratch;
}

const uint8_t* TNumberColumns::Nulls(int32_t field, int64_t first) const {
  const size_t slot = Slot(field);
  return has_nulls_[slot] ? block_.get() + nulls_at_[slot] + first : kNoNulls;
}

size_t TNumberColumns::Slot(int32_t field) const {
  return static_cast<size_t>(std::ranges::lower_bound(fields_, field) - fields_.begin());
}

}  // namespace kuv
