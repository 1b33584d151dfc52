#include "server/common/recordops/record_scanner.h"

#include <algorithm>
#include <cstring>

#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

TRecordScanner::TRecordScanner(TkuvRecordset& recordset, int32_t fieldCount, std::vector<uint8_t> wanted)
    : recordset_(recordset), field_count_(std::clamp(fieldCount, 0, recordset.FieldCount())), entries_(recordset.Index()),
      wanted_(std::move(wanted)) {
  if (field_count_ > 0) layouts_ = {&recordset.FieldLayout(0), static_cast<size_t>(field_count_)};
  if (!wanted_.empty()) wanted_.resize(static_cast<size_t>(field_count_), 0);
  buffer_.Values.resize(static_cast<size_t>(field_count_));
  buffer_.BlobPositions.assign(static_cast<size_t>(field_count_), TRecordBuffer::kNoPosition);
  located_.resize(static_cast<size_t>(field_count_));
}

std::span<const TStoredField> TRecordScanner::Locate(int32_t position) {
  try {
    int32_t offset;
    int32_t length;
    if (!Place(position, offset, length)) {
      std::fill(located_.begin(), located_.end(), TStoredField{});
    } else if (length <= TReadWindow::kMaxSpanBytes) {
      LocateFields(recordset_.DataWindow().At(recordset_.Data(), offset, length), length, layouts_, located_,
                   recordset_.FixedPrefix());
    } else {
      // Every field, long ones whole: the buffer stands in for the record.
      ReadRecord(recordset_.Data(), recordset_.DataWindow(), offset, length, layouts_, true, buffer_);
      for (size_t i = 0; i < located_.size(); ++i) {
        const std::string& value = buffer_.Values[i];
        // A text keeps a NUL after its characters in the buffer.
        size_t size = value.size() - (layouts_[i].Kind == TValueKind::Text && !value.empty());
        located_[i] = buffer_.NullBits.GetBit(static_cast<int32_t>(i))
                          ? TStoredField{}
                          : TStoredField{reinterpret_cast<const uint8_t*>(value.data()), static_cast<int32_t>(size)};
      }
    }
  } catch (const std::exception&) {
    recordset_.RaiseReadError();
  }
  return located_;
}

bool TRecordScanner::Place(int32_t position, int32_t& offset, int32_t& length) {
  entry_ = entries_.Entry(position);
  std::memcpy(&offset, entry_, sizeof offset);
  std::memcpy(&length, entry_ + 4, sizeof length);
  return offset >= 0 && length >= 1;
}

const TRecordBuffer& TRecordScanner::Read(int32_t position) {
  try {
    int32_t offset;
    int32_t length;
    if (!Place(position, offset, length)) {
      buffer_.NullBits.SetSize(field_count_);
      buffer_.NullBits.SetAll(true);
    } else if (field_count_ > 0) {
      ReadRecord(recordset_.Data(), recordset_.DataWindow(), offset, length, layouts_, false, buffer_, wanted_);
    }
  } catch (const std::exception&) {
    recordset_.RaiseReadError();
  }
  return buffer_;
}

}  // namespace kuv
