#pragma once
// TNumberColumns: the numbers of a few fields of every record of a
// recordset, each field's in a column of its own (integers in 4 bytes, as
// stored) with a null flag per number, in the order of the index they were
// read through. Kept with the recordset between filters (dropped on any
// change of its data or fields) and filled when a filter runs again over the
// same records, so that the filters after it read their numbers here instead
// of reading the records. Batch by batch, the index entries tell whether the
// index still lists the same records in the same order: a batch whose
// records lay one after the other in the data is kept as its first offset
// and its records' lengths, and compared with the entries of each later pass.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kuv {

class TkuvRecordset;
class TStream;
enum class TValueKind : uint8_t;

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
  // entries: for each field, in the order of the fields, its numbers and
  // null flags. A batch whose records do not lie one after the other in the
  // data is not kept (Holds says false for it).
  void Keep(int64_t first, const uint8_t* entries, size_t n, std::span<const double* const> numbers,
            std::span<const uint8_t* const> nulls);
  // Called once every batch is in.
  void MarkFilled() { filled_ = true; }
  bool Filled() const { return filled_; }
  // Whether the batch of n records from first on was kept from these entries
  // (the index's entries from first on); only once filled.
  bool Holds(int64_t first, const uint8_t* entries, size_t n) const;
  // The numbers of a field (one of the fields given) of the batch of n
  // records from first on: in scratch (room for n) when the column keeps
  // them in another form.
  const double* Numbers(int32_t field, int64_t first, size_t n, double* scratch) const;
  // Its null flags from first on.
  const uint8_t* Nulls(int32_t field, int64_t first) const;

 private:
  size_t Slot(int32_t field) const;
  // The column of the field at slot.
  uint8_t* Column(size_t slot) const { return block_.get() + column_at_[slot]; }
  bool Integral(size_t slot) const;

  struct TFree {
    size_t Bytes;
    void operator()(uint8_t* block) const;
  };

  std::vector<int32_t> fields_;
  std::vector<TValueKind> kinds_;
  int64_t count_;
  const TStream* data_;
  int64_t data_bytes_;
  std::vector<uint8_t> first_entries_;
  // Per batch, the data offset of its first record, or -1 when not kept.
  std::vector<int64_t> batch_starts_;
  // Per field, whether a null was kept: a field without one reads a column
  // of zero flags that the block never touches.
  std::vector<uint8_t> has_nulls_;
  // One block for the records' lengths, the fields' columns and their null
  // flags: a large block comes in huge pages (a fault per 2 MB instead of
  // one per 4 KB, which on a virtual machine costs more than filling the
  // columns), and pages never written stay out of memory.
  std::unique_ptr<uint8_t[], TFree> block_;
  std::vector<size_t> column_at_;
  std::vector<size_t> nulls_at_;
  uint16_t* lengths_ = nullptr;
  bool filled_ = false;
};

}  // namespace kuv
