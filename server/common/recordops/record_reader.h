#pragma once
// TRecordReader: the records of a pass over a whole recordset, one after the
// other in index order, with the values the pass asks for. When every field
// it needs is stored (no expression) and not a long field, records are read
// by a TRecordScanner of its own, up to the last needed field, and the
// recordset's current record stays where it is; otherwise the reader moves
// the current record, so that calculated fields are computed and long fields
// read. A position past the last record reads as a record of nulls.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/values/variant.h"
#include "server/common/recordops/record_scanner.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

// An `N`, `+` or `M` value (TValueKind Integer: int32; Float, Money: double)
// from its stored bytes.
inline double StoredNumber(TValueKind kind, const uint8_t* bytes) {
  if (kind == TValueKind::Integer) {
    int32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline bool IsNumberKind(TValueKind kind) {
  return kind == TValueKind::Integer || kind == TValueKind::Float || kind == TValueKind::Money;
}

// Whether the field's stored bytes hold a number StoredNumber reads.
inline bool IsStoredNumber(const TFieldLayout& layout) {
  return IsNumberKind(layout.Kind) && layout.FixedSize >= (layout.Kind == TValueKind::Integer ? 4 : 8);
}

class TRecordReader {
 public:
  // fields: the positions the pass reads (negative ones are ignored).
  // Without scan the reader always moves the current record.
  TRecordReader(TkuvRecordset& recordset, const std::vector<int32_t>& fields, bool scan = true);
  // Positions must not go backwards.
  void Read(int32_t position);
  // Records are read by the reader's own scanner.
  bool Scans() const { return scanner_ != nullptr; }
  bool IsNull(int32_t field) { return buffer_ ? buffer_->NullBits.GetBit(field) : CurrentIsNull(field); }
  // The field's bytes as the record buffer holds them; empty when null.
  const std::string& Stored(int32_t field) {
    if (!buffer_) return CurrentStored(field);
    return buffer_->NullBits.GetBit(field) ? kNoBytes : buffer_->Values[static_cast<size_t>(field)];
  }
  // The record's fields where they lie, for a reader that Scans (a position
  // past the last record reads as nulls); valid until the next call.
  std::span<const TStoredField> Locate(int32_t position) {
    if (position >= recordset_.RecordCount()) return null_fields_;
    return scanner_->Locate(position);
  }
  // Where the record's values begin when every field the reader reads lies
  // at its fixed place and is not null (TRecordScanner::Values), else null
  // (and the record is read with Read or Locate). A field lies at
  // ValueOffset from there.
  const uint8_t* Values(int32_t position) {
    return scanner_ && position < recordset_.RecordCount() ? scanner_->Values(position) : nullptr;
  }
  // -1 when no record's fields lie at fixed places.
  int32_t ValueOffset(int32_t field) const { return scanner_ ? scanner_->ValueOffset(field) : -1; }
  // An `N`, `+` or `M` value from its bytes, any other through its variant.
  double Number(int32_t field);
  // Unassigned when null.
  Variant Value(int32_t field);

 private:
  static const std::string kNoBytes;
  // Through the recordset's current record.
  bool CurrentIsNull(int32_t field);
  const std::string& CurrentStored(int32_t field);

  TkuvRecordset& recordset_;
  std::unique_ptr<TRecordScanner> scanner_;
  const TRecordBuffer* buffer_ = nullptr;
  TRecordBuffer nulls_;
  std::vector<TStoredField> null_fields_;
};

}  // namespace kuv
