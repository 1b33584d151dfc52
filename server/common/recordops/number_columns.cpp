#include "server/common/recordops/number_columns.h"

#include <algorithm>

#include "platform/core/large_block_allocator.h"
#include "server/common/recordset/read_window.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
// Bytes of one record in the columns: its entry, and a number and a null
// flag per field.
int64_t RecordBytes(size_t fields) {
  return TNumberColumns::kEntryBytes + static_cast<int64_t>(fields) * (sizeof(double) + 1);
}
}  // namespace

TNumberColumns::TNumberColumns(TkuvRecordset& recordset, std::vector<int32_t> fields, int64_t count,
                               const uint8_t* firstEntries, size_t firstCount)
    : fields_(std::move(fields)), count_(count), data_(&recordset.Data()), data_bytes_(recordset.Data().GetSize()),
      first_entries_(firstEntries, firstEntries + firstCount * kEntryBytes) {}

void TNumberColumns::Allocate() {
  if (block_) return;
  const auto bytes = static_cast<size_t>(count_ * RecordBytes(fields_.size()));
  block_ = {static_cast<uint8_t*>(AllocateZeroedBytes(bytes)), TFree{bytes}};
  entries_ = block_.get();
  numbers_ = reinterpret_cast<double*>(entries_ + count_ * kEntryBytes);
  nulls_ = reinterpret_cast<uint8_t*>(numbers_ + static_cast<int64_t>(fields_.size()) * count_);
}

void TNumberColumns::TFree::operator()(uint8_t* block) const { FreeZeroedBytes(block, Bytes); }

bool TNumberColumns::Fits(size_t fields, int64_t count) {
  // Fresh memory is slow to come in the first time it is written (on a
  // virtual machine 260 MB took longer than a filter's pass over 10 million
  // records of 95 bytes): larger columns would pay back only after many
  // filters. Within a quarter of what a read window keeps, as the records
  // come first.
  constexpr int64_t kMostBytes = int64_t{64} << 20;
  return count * RecordBytes(fields) <= std::min(kMostBytes, TReadWindow::Budget() / 4);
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

size_t TNumberColumns::Slot(int32_t field) const {
  return static_cast<size_t>(std::ranges::lower_bound(fields_, field) - fields_.begin());
}

}  // namespace kuv
