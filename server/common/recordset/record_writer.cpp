/*
 * Builds stored records in memory and hands them to the recordset a block at a time. Set and
 * SetValue buffer one record's values and Post encodes them behind the block's used bytes, while
 * PostStored and the inline room calls put a finished record there directly. Each way notes the
 * record's length beside the block, and Flush passes the two on together once the used bytes reach
 * the block size. For a direct target nothing is buffered: the first value opens an append and
 * Post ends it.
 */
#include "server/common/recordset/record_writer.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "platform/core/exception.h"
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

// typeid of the reference gives the object's dynamic type, so every descendant makes the writer
// direct. The buffers are sized only here, so the target's fields must be in place before and
// their number must not change afterwards.
TRecordWriter::TRecordWriter(TkuvRecordset& target)
    : target_(target), direct_(typeid(target) != typeid(TkuvRecordset)) {
  values_.resize(static_cast<size_t>(target.FieldCount()));
  nulls_.SetSize(target.FieldCount());
  nulls_.SetAll(true);
}

void TRecordWriter::Set(int32_t field, std::string_view bytes) {
  if (direct_) {
    if (!target_.Appending()) target_.Append();
    return target_.SetFieldRaw(field, bytes);
  }
  if (field < 0 || field >= target_.FieldCount()) target_.FieldDef(field);  // raises the recordset's error
  values_[static_cast<size_t>(field)].assign(bytes);
  nulls_.SetBit(field, bytes.empty());
}

void TRecordWriter::SetValue(int32_t field, const Variant& value) {
  if (direct_) {
    if (!target_.Appending()) target_.Append();
    return target_.SetFieldFromVariant(field, value);
  }
  if (value.IsEmpty() || value.IsNull() || (value.IsText() && value.RawText().empty())) return Set(field, {});
  value_bytes_.clear();
  WriteFieldValue(target_.FieldDef(field), target_.FieldLayout(field), value, false, value_bytes_);
  Set(field, value_bytes_);
}

void TRecordWriter::Post() {
  if (direct_) {
    if (!target_.Appending()) target_.Append();
    return target_.PostNew();
  }
  // The values are appended to the block's used bytes.
  size_t start = used_;
  // GrowRoom leaves the block longer than its used bytes. That spare room is cut off first,
  // because the encoded values are appended at the string's end.
  block_.resize(used_);
  AppendNullBits(nulls_, block_);
  for (int32_t i = 0; i < target_.FieldCount(); ++i) {
    if (!nulls_.GetBit(i)) AppendBufferedValue(target_.FieldLayout(i), values_[static_cast<size_t>(i)], block_);
  }
  // The null bits alone reset the record: old bytes stay in values_, but a null field is skipped
  // above.
  nulls_.SetAll(true);
  used_ = block_.size();
  EndRecord(start);
}

void TRecordWriter::PostStored(std::string_view record) {
  char* room = StoredRoom(record.size());
  if (!record.empty()) std::memcpy(room, record.data(), record.size());
  EndStored(record.size());
}

// With 262144 bytes of block, 262000 used and 500 asked, the largest of 262500, 262144 and 393216
// wins. Growing may move the block, so a pointer from an earlier StoredRoom is no longer valid.
void TRecordWriter::GrowRoom(size_t bytes) {
  if (direct_) throw Exception("Stored records cannot be posted to this recordset");
  // Grown rarely (by half again at least), so its zeros are written rarely.
  block_.resize(std::max(used_ + bytes, std::max(kBlockBytes, block_.size() * 3 / 2)));
}

void TRecordWriter::RefuseStored() { throw Exception("Stored record larger than its room"); }

namespace {
void ReserveMore(TkuvStream& stream, size_t bytes) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream.Inner())) {
    memory->Reserve(memory->GetSize() + static_cast<int64_t>(bytes));
  }
}
}  // namespace

void TRecordWriter::Expect(size_t records, size_t bytes) {
  if (direct_) return;
  // An index entry: the record's offset and length, two int32.
  ReserveMore(target_.Index(), records * 2 * sizeof(int32_t));
  ReserveMore(target_.Data(), bytes);
}

// The block is marked empty only after AppendEncoded returns, so records stay pending if it
// raises. block_ keeps its size for the next records.
void TRecordWriter::Flush() {
  if (direct_ || lengths_.empty()) return;
  target_.AppendEncoded({block_.data(), used_}, lengths_);
  used_ = 0;
  lengths_.clear();
}

}  // namespace kuv
