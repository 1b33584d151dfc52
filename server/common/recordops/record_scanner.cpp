#include "server/common/recordops/record_scanner.h"

#include <algorithm>
#include <cstring>

#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

TRecordScanner::TRecordScanner(TkuvRecordset& recordset, int32_t fieldCount, std::vector<uint8_t> wanted)
    : recordset_(recordset), field_count_(std::clamp(fieldCount, 0, recordset.FieldCount())), entries_(recordset.Index()),
      wanted_(std::move(wanted)) {
  if (!wanted_.empty()) wanted_.resize(static_cast<size_t>(field_count_), 0);
  buffer_.Values.resize(static_cast<size_t>(field_count_));
  buffer_.BlobPositions.assign(static_cast<size_t>(field_count_), TRecordBuffer::kNoPosition);
}

const TRecordBuffer& TRecordScanner::Read(int32_t position) {
  try {
    entry_ = entries_.Entry(position);
    int32_t offset;
    int32_t length;
    std::memcpy(&offset, entry_, sizeof offset);
    std::memcpy(&length, entry_ + 4, sizeof length);
    if (offset < 0 || length < 1) {
      buffer_.NullBits.SetSize(field_count_);
      buffer_.NullBits.SetAll(true);
    } else if (field_count_ > 0) {
      ReadRecord(recordset_.Data(), recordset_.DataWindow(), offset, length,
                 std::span<const TFieldLayout>(&recordset_.FieldLayout(0), static_cast<size_t>(field_count_)), false,
                 buffer_, wanted_);
    }
  } catch (const std::exception&) {
    recordset_.RaiseReadError();
  }
  return buffer_;
}

}  // namespace kuv
