#pragma once
// TNumberColumns: the numbers of a few fields of every record of a
// recordset, each field's in a column of its own with a null flag per
// number, in the order of the index they were read through. Kept with the
// recordset between filters (dropped on any change of its data or fields)
// and filled when a filter runs again over the same records, so that the
// filters after it read their numbers here instead of reading the records. Each batch's numbers are packed (packed_numbers.h).
// Batch by batch, the index entries tell whether the index still lists the
// same records in the same order: a batch whose records lay one after the
// other in the data is kept as the bytes they cover, and compared with the
// entries of each later pass.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "server/common/recordops/packed_numbers.h"

namespace kuv {

class TkuvRecordset;
class TStream;

class TNumberColumns {
 public:
  static constexpr int64_t kEntryBytes = 8;
  // Records are kept and compared in batches of this many, from record 0 on.
  static constexpr int64_t kBatch = 1024;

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
  // Keeps the batch of n records from first on, read through these index
  // entries: for each field, in the order of the fields, its numbers (as
  // doubles) and null flags. A batch whose records do not lie one after the
  // other in the data is not kept (Holds says false for it).
  void Keep(int64_t first, const uint8_t* entries, size_t n, std::span<const TFieldNumbers> batches);
  // Called once every batch is in.
  void MarkFilled() { filled_ = true; }
  bool Filled() const { return filled_; }
  // Whether the batch of n records from first on was kept from these entries
  // (the index's entries from first on); only once filled.
  bool Holds(int64_t first, const uint8_t* entries, size_t n) const;
  // The numbers and null flags of a field (one of the fields given) of the
  // batch from first on, as kept.
  TFieldNumbers Batch(int32_t field, int64_t first) const;

 private:
  static constexpr size_t kNone = ~size_t{0};
  // Where a batch's numbers of a field lie in the block, and how.
  struct TPart {
    size_t At = kNone;
    size_t NullsAt = kNone;  // none when the batch has no null there
    TPackedForm Form;
  };
  // The bytes of the data a kept batch's records cover, one after another.
  struct TBatchPlace {
    int64_t Start = -1;  // the data offset of its first record; -1: not kept
    int64_t End = -1;    // where its last record ends
  };

  const TPart& Part(int32_t field, int64_t first) const;
  // Room for bytes at the end of what the block holds.
  size_t Take(size_t bytes);
  // integers: the numbers are known to be 4-byte integers.
  size_t Packed(const double* numbers, size_t n, bool integers, TPackedForm& form);

  struct TFree {
    size_t Bytes;
    void operator()(uint8_t* block) const;
  };

  std::vector<int32_t> fields_;
  // Per field: whether it holds integers (its numbers need no check to pack).
  std::vector<uint8_t> integers_;
  int64_t count_;
  const TStream* data_;
  int64_t data_bytes_;
  std::vector<uint8_t> first_entries_;
  std::vector<TBatchPlace> batches_;
  // Per batch, a part per field.
  std::vector<TPart> parts_;
  // One block for every batch's parts, written from its start: a large block
  // comes in huge pages (a fault per 2 MB instead of one per 4 KB, which on a
  // virtual machine costs more than filling the columns), and the room that
  // packing spares is never touched.
  std::unique_ptr<uint8_t[], TFree> block_;
  size_t used_ = 0;
  bool filled_ = false;
};

}  // namespace kuv
