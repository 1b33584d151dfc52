#pragma once
// TFixedFieldRows: a pass over a recordset's records in index order that
// reads a few fields finds them straight in each record's bytes, at offsets
// computed once from the layout, when every field up to the last one read
// has a fixed size (the usual table of numbers) and none of them is null in
// the record: no step is spent on the fields it does not read, and nothing
// is copied. Any other record is left to the caller's reader (Values gives
// null), which walks it field by field and raises for a damaged one.
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <vector>

#include "server/common/recordops/index_streams.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

class TFixedFieldRows {
 public:
  // fields: the positions read, in the order Offset takes them. None is
  // served when one lies after a text or long field, or past the 32nd field.
  TFixedFieldRows(TkuvRecordset& recordset, std::span<const int32_t> fields);

  // Where field i (of those given) lies among a served record's values.
  int32_t Offset(size_t i) const { return offsets_[i]; }

  // The values of the record at position (below the record count) when its
  // fields up to the last one read lie at their offsets, else null; valid
  // until the next call. Positions must not go backwards.
  const uint8_t* Values(int32_t position) {
    if (offsets_.empty()) return nullptr;
    const uint8_t* entry = entries_.Entry(position);
    int32_t offset;
    int32_t length;
    std::memcpy(&offset, entry, sizeof offset);
    std::memcpy(&length, entry + 4, sizeof length);
    if (offset < 0 || length < kLeastBytes + value_bytes_ || length > TReadWindow::kMaxSpanBytes) return nullptr;
    try {
      const uint8_t* record = recordset_.DataWindow().At(recordset_.Data(), offset, length);
      // One byte of the null bits' size, then the bits in 32-bit words.
      int32_t bitBytes = record[0];
      if (bitBytes == 0 || bitBytes % 4 != 0 || 1 + bitBytes + value_bytes_ > length) return nullptr;
      uint32_t bits;
      std::memcpy(&bits, record + 1, sizeof bits);
      return bits & null_mask_ ? nullptr : record + 1 + bitBytes;
    } catch (const std::exception&) {
      return nullptr;  // the reader raises the recordset's own error
    }
  }

 private:
  // The null-bit size byte and one word of bits.
  static constexpr int32_t kLeastBytes = 5;

  TkuvRecordset& recordset_;
  TIndexEntryReader entries_;
  std::vector<int32_t> offsets_;  // empty when the layout is not served
  uint32_t null_mask_ = 0;        // the bits of the fields up to the last read
  int32_t value_bytes_ = 0;       // their values' bytes
};

}  // namespace kuv
