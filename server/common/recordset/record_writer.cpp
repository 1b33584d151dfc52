#include "server/common/recordset/record_writer.h"

#include <typeinfo>

#include "platform/core/exception.h"
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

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
  size_t start = block_.size();
  AppendNullBits(nulls_, block_);
  for (int32_t i = 0; i < target_.FieldCount(); ++i) {
    if (!nulls_.GetBit(i)) AppendBufferedValue(target_.FieldLayout(i), values_[static_cast<size_t>(i)], block_);
  }
  nulls_.SetAll(true);
  EndRecord(start);
}

void TRecordWriter::PostStored(std::string_view record) {
  if (direct_) throw Exception("Stored records cannot be posted to this recordset");
  size_t start = block_.size();
  block_.append(record);
  EndRecord(start);
}

void TRecordWriter::EndRecord(size_t start) {
  lengths_.push_back(static_cast<int32_t>(block_.size() - start));
  if (block_.size() >= kBlockBytes) Flush();
}

void TRecordWriter::Flush() {
  if (direct_ || lengths_.empty()) return;
  target_.AppendEncoded(block_, lengths_);
  block_.clear();
  lengths_.clear();
}

}  // namespace kuv
