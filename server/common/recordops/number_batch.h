#pragma once
// TNumberBatch: the keys and numbers of a batch of records, read before the
// grouping by one number finds their groups. Records whose fields read are
// all served by TFixedFieldRows in one run are read a column at a time,
// each column's kind and place looked at once, and keep no null flags;
// others are read one by one, through the caller's reader where the fixed
// places do not serve them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "server/common/recordops/fixed_field_rows.h"
#include "server/common/recordops/record_reader.h"

namespace kuv {

class TNumberBatch {
 public:
  static constexpr int32_t kMostRecords = 64;
  struct TKey {
    uint64_t Bits;  // the stored bits, -0 as 0
    uint64_t Stored;
    bool Null;
  };

  // read: the key's field, then each aggregate's (of kinds).
  TNumberBatch(TkuvRecordset& recordset, std::span<const int32_t> read, std::vector<TValueKind> kinds);

  // Reads the count records from first on (count at most kMostRecords).
  void Read(TRecordReader& reader, int32_t first, int32_t count);

  const TKey& Key(int32_t r) const { return keys_[static_cast<size_t>(r)]; }
  int32_t NullKeys() const { return null_keys_; }
  // The least and the greatest key that is not null, taken as integers
  // (Lowest() > Highest() when every key is null).
  int32_t Lowest() const { return lowest_; }
  int32_t Highest() const { return highest_; }
  // Record r's number of aggregate a at r * aggregates + a, and its null
  // flag there; no flags (null) when none is null.
  const double* Numbers() const { return numbers_.data(); }
  const uint8_t* Nulls() const { return whole_ ? nullptr : nulls_.data(); }

 private:
  // The key stored at key (not null) of a field of kind and size; its
  // integer widens the bounds from lowest to highest. Static, so that a
  // loop's stores cannot be taken to change what it reads: the loop keeps
  // them in registers.
  static TKey KeyOf(TValueKind kind, int32_t size, const uint8_t* key, int32_t& lowest, int32_t& highest);
  void ReadRun(int32_t count);
  void ReadOneByOne(TRecordReader& reader, int32_t first, int32_t count);

  std::span<const int32_t> read_;
  std::vector<TValueKind> kinds_;
  TValueKind key_kind_;
  int32_t key_size_;
  TFixedFieldRows fixed_;
  std::vector<TKey> keys_;
  std::vector<double> numbers_;
  std::vector<uint8_t> nulls_;
  std::vector<const uint8_t*> rows_;
  bool whole_ = false;
  int32_t null_keys_ = 0;
  int32_t lowest_ = 0;
  int32_t highest_ = -1;
};

}  // namespace kuv
