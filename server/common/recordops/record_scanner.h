#pragma once
// TRecordScanner: reads a recordset's records one after the other in index
// order into a record buffer of its own, only up to the fields a pass needs,
// through blocks of the index and the blocks of the data the recordset keeps
// (its current record is left alone). For passes over every record that read
// a few fields.
#include <cstdint>
#include <span>
#include <vector>

#include "server/common/recordops/index_streams.h"
#include "server/common/recordset/record_buffer.h"
#include "server/common/recordset/record_format.h"

namespace kuv {

class TkuvRecordset;

class TRecordScanner {
 public:
  // Reads fields 0 to fieldCount - 1 (at most the recordset's fields); with
  // wanted (a flag per field up to fieldCount), only the flagged ones.
  TRecordScanner(TkuvRecordset& recordset, int32_t fieldCount, std::vector<uint8_t> wanted = {});
  // The record at position; positions must not go backwards. A damaged
  // record raises "EOF error trying to read a <name> recordset".
  const TRecordBuffer& Read(int32_t position);
  // The record's fields 0 to fieldCount - 1 where they lie (wanted is not
  // looked at), valid until the next call: nothing is copied. A record
  // larger than the data window gives in one piece is read as Read does.
  std::span<const TStoredField> Locate(int32_t position);
  // The record's index entry (8 bytes), after Read.
  const uint8_t* Entry() const { return entry_; }

 private:
  // Reads the record's index entry: false for a record without data.
  bool Place(int32_t position, int32_t& offset, int32_t& length);

  TkuvRecordset& recordset_;
  int32_t field_count_;
  // The layouts of the fields read (the schema stays as it is for a pass).
  std::span<const TFieldLayout> layouts_;
  TIndexEntryReader entries_;
  TRecordBuffer buffer_;
  std::vector<uint8_t> wanted_;
  std::vector<TStoredField> located_;
  const uint8_t* entry_ = nullptr;
};

}  // namespace kuv
