#pragma once
// TRecordWriter: fills a recordset with many new records. Each record's
// values are given as the record buffer would hold them; the writer lays the
// record out in its stored form at the end of a block of records and writes
// a full block with its index entries in one piece (AppendEncoded), instead
// of one stream write for each record and its entry. A descendant of
// TkuvRecordset gets its records one by one through Append and PostNew, so
// that its hooks see each of them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/variant.h"
#include "server/common/recordset/bits.h"

namespace kuv {

class TkuvRecordset;

class TRecordWriter {
 public:
  explicit TRecordWriter(TkuvRecordset& target);
  // The field's bytes in the record being written; empty bytes make it null.
  // Every field starts null.
  void Set(int32_t field, std::string_view bytes);
  // As TkuvRecordset::SetFieldFromVariant.
  void SetValue(int32_t field, const Variant& value);
  // Ends the record; full blocks are written.
  void Post();
  // Whether whole records may be given in their stored form (PostStored):
  // not to a descendant of TkuvRecordset, whose hooks see each field.
  bool TakesStoredRecords() const { return !direct_; }
  // Adds a record laid out as the data stream holds it (null bits, then the
  // fields that are not null), for a caller that lays its records out itself.
  void PostStored(std::string_view record);
  // Room for a record of at most bytes in its stored form, written there by
  // the caller (no copy of it is made); EndStored(n) adds its first n bytes
  // as one record (raises when they would pass the end of the writer's
  // block). The room is valid until EndStored.
  // Inline: a caller laying out many small records calls both for each.
  [[gnu::always_inline]] char* StoredRoom(size_t bytes) {
    if (direct_ || block_.size() - used_ < bytes) GrowRoom(bytes);
    return block_.data() + used_;
  }
  [[gnu::always_inline]] void EndStored(size_t bytes) {
    if (bytes > block_.size() - used_) RefuseStored();
    size_t start = used_;
    used_ += bytes;
    EndRecord(start);
  }
  // Adds count records of bytes each, laid out one after the other from
  // the start of the room StoredRoom gave (raises as EndStored does): a
  // caller writing many records of one length ends them at once.
  void EndStoredRun(size_t count, size_t bytes) {
    if (count * bytes > block_.size() - used_) RefuseStored();
    used_ += count * bytes;
    // Pushed one by one: an insert of a few is a call that costs more.
    for (size_t i = 0; i < count; ++i) lengths_.push_back(static_cast<int32_t>(bytes));
    if (used_ >= kBlockBytes) Flush();
  }
  // Room for that many more records of bytes in all (their index entries and
  // data), taken at once by the target's streams that live in memory: a
  // caller that knows its output's size spares their growing step by step.
  void Expect(size_t records, size_t bytes);
  // Writes the records not written yet. Records posted but not flushed are
  // not in the recordset.
  void Flush();

 private:
  static constexpr size_t kBlockBytes = 256 << 10;

  // Ends the record laid out in the block from start to used_.
  [[gnu::always_inline]] void EndRecord(size_t start) {
    lengths_.push_back(static_cast<int32_t>(used_ - start));
    if (used_ >= kBlockBytes) Flush();
  }
  // Makes room for a stored record of bytes (raises for a target that takes none).
  void GrowRoom(size_t bytes);
  [[noreturn]] static void RefuseStored();

  TkuvRecordset& target_;
  bool direct_;
  std::vector<std::string> values_;
  TBits nulls_;
  // The block's room: its first used_ bytes hold the records not written yet.
  std::string block_;
  size_t used_ = 0;
  std::vector<int32_t> lengths_;
  std::string value_bytes_;
};

}  // namespace kuv
