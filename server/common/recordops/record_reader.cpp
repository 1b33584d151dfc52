/*
 * Serves field values from one of two sources, chosen once in the constructor. With a scanner,
 * Read points buffer_ at the scanner's record or at the ready-made nulls_. Without one buffer_
 * stays null, and that null sends the accessors to the recordset's current record, so Read has to
 * come before them.
 */
#include "server/common/recordops/record_reader.h"

#include <algorithm>
#include <cstring>

#include "server/common/recordset/recordset.h"

namespace kuv {

const std::string TRecordReader::kNoBytes;

TRecordReader::TRecordReader(TkuvRecordset& recordset, const std::vector<int32_t>& fields, bool scan)
    : recordset_(recordset) {
  // A record being appended is posted first, as moving to a record would.
  if (recordset.Appending()) recordset.PostPending();
  if (!scan) return;
  int32_t last = -1;
  for (int32_t field : fields) {
    if (field < 0) continue;
    const TFieldLayout& layout = recordset.FieldLayout(field);
    // One such field is enough to turn the whole pass to the current record: scanner_ is still
    // null at this return.
    if (IsLongKind(layout.Kind) || !recordset.FieldDef(field).Expression.empty()) return;
    last = std::max(last, field);
  }
  // Fields {-1, 3, 2} give last = 3 and wanted = {0, 0, 1, 1}; with no field asked for, last stays
  // -1 and the sizes are 0.
  std::vector<uint8_t> wanted(static_cast<size_t>(last + 1), 0);
  for (int32_t field : fields) {
    if (field >= 0) wanted[static_cast<size_t>(field)] = 1;
  }
  scanner_ = std::make_unique<TRecordScanner>(recordset, last + 1, std::move(wanted));
  nulls_.Values.resize(static_cast<size_t>(last + 1));
  nulls_.NullBits.SetSize(last + 1);
  nulls_.NullBits.SetAll(true);
  null_fields_.resize(static_cast<size_t>(last + 1));
}

void TRecordReader::Read(int32_t position) {
  if (!scanner_) recordset_.GoTo(position);
  else if (position >= recordset_.RecordCount()) buffer_ = &nulls_;
  else buffer_ = &scanner_->Read(position);
}

bool TRecordReader::CurrentIsNull(int32_t field) { return recordset_.IsNull(field); }

const std::string& TRecordReader::CurrentStored(int32_t field) {
  return recordset_.IsNull(field) ? kNoBytes : recordset_.FieldData(field);
}

double TRecordReader::Number(int32_t field) {
  const std::string& bytes = Stored(field);
  TValueKind kind = recordset_.FieldLayout(field).Kind;
  // A null has no bytes and fails both size checks, so it goes through its variant, as does a
  // Float stored in under 8 bytes.
  if ((kind == TValueKind::Integer && bytes.size() >= 4) || (IsNumberKind(kind) && bytes.size() >= 8)) {
    return StoredNumber(kind, reinterpret_cast<const uint8_t*>(bytes.data()));
  }
  return Value(field).ToDouble();
}

Variant TRecordReader::Value(int32_t field) {
  if (!buffer_) return recordset_.GetValueByIndex(field);
  if (IsNull(field)) return Variant();
  return recordset_.DataToVariant(Stored(field), field);
}

}  // namespace kuv
