#pragma once
// TRecordScanner: reads a recordset's records one after the other in index
// order into a record buffer of its own, only up to the fields a pass needs,
// through blocks of the index and the blocks of the data the recordset keeps
// (its current record is left alone). For passes over every record that read
// a few fields.
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <vector>

#include "server/common/recordops/index_streams.h"
#include "server/common/recordset/record_buffer.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/wanted_places.h"

namespace kuv {

class TRecordScanner {
 public:
  // Reads fields 0 to fieldCount - 1 (at most the recordset's fields); with
  // wanted (a flag per field up to fieldCount), only the flagged ones.
  TRecordScanner(TkuvRecordset& recordset, int32_t fieldCount, std::vector<uint8_t> wanted = {});
  // The record at position; positions must not go backwards. A damaged
  // record raises "EOF error trying to read a <name> recordset".
  const TRecordBuffer& Read(int32_t position);
  // The record's wanted fields (every field up to fieldCount without wanted)
  // where they lie, valid until the next call: nothing is copied. Entries of
  // fields not wanted may hold anything. A record larger than the data
  // window gives in one piece is read as Read does. Inline: a pass calls it
  // for every record, and most records take the first branch.
  std::span<const TStoredField> Locate(int32_t position) {
    try {
      int32_t offset;
      int32_t length;
      if (!Place(position, offset, length)) {
        LocateNulls();
      } else if (length > TReadWindow::kMaxSpanBytes) {
        LocateLarge(offset, length);
      } else {
        const uint8_t* record = recordset_.DataWindow().At(recordset_.Data(), offset, length);
        if (!places_.Place(record, length, located_)) {
          LocateFields(record, length, layouts_, located_, recordset_.FixedPrefix());
        }
      }
    } catch (const std::exception&) {
      recordset_.RaiseReadError();
    }
    return located_;
  }
  // Where the record's values begin when every wanted field lies at its
  // fixed place (TWantedPlaces: the usual record of a table of numbers),
  // else null, and the caller uses Locate. A wanted field lies at
  // ValueOffset from there.
  const uint8_t* Values(int32_t position) {
    try {
      int32_t offset;
      int32_t length;
      if (!Place(position, offset, length) || length > TReadWindow::kMaxSpanBytes) return nullptr;
      return places_.Values(recordset_.DataWindow().At(recordset_.Data(), offset, length), length);
    } catch (const std::exception&) {
      recordset_.RaiseReadError();
    }
  }
  int32_t ValueOffset(int32_t field) const { return places_.Offset(static_cast<size_t>(field)); }
  // Asks the cache for the records of the n index entries at entries (from
  // Entries), when they lie close together in ascending order: a pass reads
  // them a little later.
  void Prefetch(const uint8_t* entries, size_t n) const {
    if (n == 0) return;
    int32_t from;
    int32_t last[2];
    std::memcpy(&from, entries, sizeof from);
    std::memcpy(last, entries + (n - 1) * TIndexEntryReader::kEntryBytes, sizeof last);
    recordset_.DataWindow().Prefetch(from, int64_t{last[0]} + last[1]);
  }
  // The record's index entry (8 bytes), after Read, Locate or Values.
  const uint8_t* Entry() const { return entry_; }
  // The index entries of the n records from first on (n at most
  // TIndexEntryReader::kBlockEntries), valid while the records read lie
  // among them.
  const uint8_t* Entries(int64_t first, int64_t n) { return entries_.Entries(first, n); }

 private:
  // Reads the record's index entry: false for a record without data.
  bool Place(int32_t position, int32_t& offset, int32_t& length) {
    entry_ = entries_.Entry(position);
    std::memcpy(&offset, entry_, sizeof offset);
    std::memcpy(&length, entry_ + 4, sizeof length);
    return offset >= 0 && length >= 1;
  }
  void LocateNulls();
  // Every field, long ones whole: the buffer stands in for the record.
  void LocateLarge(int32_t offset, int32_t length);

  TkuvRecordset& recordset_;
  int32_t field_count_;
  // The layouts of the fields read (the schema stays as it is for a pass).
  std::span<const TFieldLayout> layouts_;
  TIndexEntryReader entries_;
  TRecordBuffer buffer_;
  std::vector<uint8_t> wanted_;
  TWantedPlaces places_;
  std::vector<TStoredField> located_;
  const uint8_t* entry_ = nullptr;
};

}  // namespace kuv
