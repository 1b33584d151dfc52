/*
 * Decodes records into the one buffer_ that Read returns by reference, so the next Read overwrites
 * it. A record that Place does not find reads as nulls. LocateLarge also decodes into buffer_ and
 * points located_ at the values there, so those pointers last only until buffer_ is filled again.
 */
#include "server/common/recordops/record_scanner.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kuv {

TRecordScanner::TRecordScanner(TkuvRecordset& recordset, int32_t fieldCount, std::vector<uint8_t> wanted)
    : recordset_(recordset), field_count_(std::clamp(fieldCount, 0, recordset.FieldCount())), entries_(recordset),
      wanted_(std::move(wanted)) {
  // A view of the recordset's own layouts, not a copy: they must stay in place while the scanner
  // lives.
  if (field_count_ > 0) layouts_ = {&recordset.FieldLayout(0), static_cast<size_t>(field_count_)};
  if (!wanted_.empty()) wanted_.resize(static_cast<size_t>(field_count_), 0);
  places_ = TWantedPlaces(layouts_, wanted_);
  buffer_.Values.resize(static_cast<size_t>(field_count_));
  buffer_.BlobPositions.assign(static_cast<size_t>(field_count_), TRecordBuffer::kNoPosition);
  located_.resize(static_cast<size_t>(field_count_));
}

void TRecordScanner::LocateNulls() { std::fill(located_.begin(), located_.end(), TStoredField{}); }

void TRecordScanner::LocateLarge(int32_t offset, int32_t length) {
  ReadRecord(recordset_.Data(), recordset_.DataWindow(), offset, length, layouts_, true, buffer_);
  for (size_t i = 0; i < located_.size(); ++i) {
    // For the text "abc" value holds 4 bytes and size becomes 3; an empty value is exempt, as 0 -
    // 1 would wrap.
    const std::string& value = buffer_.Values[i];
    // A text keeps a NUL after its characters in the buffer.
    size_t size = value.size() - (layouts_[i].Kind == TValueKind::Text && !value.empty());
    located_[i] = buffer_.NullBits.GetBit(static_cast<int32_t>(i))
                      ? TStoredField{}
                      : TStoredField{reinterpret_cast<const uint8_t*>(value.data()), static_cast<int32_t>(size)};
  }
}

const TRecordBuffer& TRecordScanner::Read(int32_t position) {
  try {
    int32_t offset;
    int32_t length;
    if (!Place(position, offset, length)) {
      // Only the null bits are set here: Values may still hold an earlier record's bytes, so check
      // the bits first.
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
