#pragma once
// TNumberColumns: the numbers of a few fields of every record of a
// recordset, each field's in a column of its own with a null flag per
// number, in the order of the index they were read through, beside that
// index's entries. Kept with the recordset between filters (dropped on any
// change of its data or fields) and filled when a filter runs again over the
// same records, so that the filters after it read their numbers here instead
// of reading the records: the entries say, batch by batch, whether the index
// still lists the same records in the same order.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace kuv {

class TkuvRecordset;
class TStream;

class TNumberColumns {
 public:
  static constexpr int64_t kEntryBytes = 8;

  // Columns of fields (ascending) of count records of the recordset's data
  // as it is now, read through an index whose first entries are these;
  // without memory until Allocate.
  TNumberColumns(TkuvRecordset& recordset, std::vector<int32_t> fields, int64_t count, const uint8_t* firstEntries,
                 size_t firstCount);
  TNumberColumns(const TNumberColumns&) = delete;
  TNumberColumns& operator=(const TNumberColumns&) = delete;
  // Whether columns of fields for count records fit the memory kept for them.
  static bool Fits(size_t fields, int64_t count);

  // True when these columns are of the recordset's data as it is now, for
  // count records read through an index with these first entries, and hold
  // every one of fields (once filled; before, exactly those fields).
  bool Matches(TkuvRecordset& recordset, std::span<const int32_t> fields, int64_t count, const uint8_t* firstEntries,
               size_t firstCount) const;
  // Takes the memory of the columns (once), for the caller to fill.
  void Allocate();
  // Called once every record is in.
  void MarkFilled() { filled_ = true; }
  bool Filled() const { return filled_; }
  // Whether the n records from first are those of these entries (the index's
  // entries from first on), in the same order; only once filled.
  bool Holds(int64_t first, const uint8_t* entries, size_t n) const {
    return std::memcmp(entries_ + first * kEntryBytes, entries, n * kEntryBytes) == 0;
  }
  // The column of a field (one of the fields given) and its null flags,
  // from the record at first on.
  double* Numbers(int32_t field, int64_t first) { return numbers_ + Slot(field) * count_ + first; }
  uint8_t* Nulls(int32_t field, int64_t first) { return nulls_ + Slot(field) * count_ + first; }
  uint8_t* Entries(int64_t first) { return entries_ + first * kEntryBytes; }

 private:
  size_t Slot(int32_t field) const;

  struct TFree {
    size_t Bytes;
    void operator()(uint8_t* block) const;
  };

  std::vector<int32_t> fields_;
  int64_t count_;
  const TStream* data_;
  int64_t data_bytes_;
  std::vector<uint8_t> first_entries_;
  // One block for the entries, then the numbers and then the null flags,
  // column after column: a large block comes in huge pages (a fault per 2 MB
  // instead of one per 4 KB, which on a virtual machine costs more than
  // filling the columns).
  std::unique_ptr<uint8_t[], TFree> block_;
  uint8_t* entries_ = nullptr;
  double* numbers_ = nullptr;
  uint8_t* nulls_ = nullptr;
  bool filled_ = false;
};

}  // namespace kuv
