// TkuvRecordset: the current record, its field values, long fields and
// nested recordsets.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/stream_rest.h"
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

// ---- the current record ---------------------------------------------------------

void TkuvRecordset::TouchAhead() {
  // Loads, not prefetches: on a virtual machine a prefetch that misses the
  // TLB stalls or is dropped, while independent loads overlap. The addresses
  // come first, so that the loads stand close enough to be in flight together.
  touched_from_ = current_;
  touched_to_ = std::min(count_, current_ + kTouchBatch);
  // Records that follow one another closely in the data (the index in data
  // order, or filtered from it) need no loads: their bytes are asked for a
  // batch ahead, a cache line at a time, so that they arrive while this
  // batch is read (the hardware's own prefetch stops at each page).
  TIndexEntry first;
  TIndexEntry last;
  ReadIndexEntry(touched_from_, first);
  ReadIndexEntry(touched_to_ - 1, last);
  if (last.Offset >= first.Offset && int64_t{last.Offset} - first.Offset <= kCloseBatchBytes) {
    PrefetchCloseBatch(touched_to_);
    return;
  }
  std::array<const uint8_t*, 2 * kTouchBatch> bytes;
  size_t n = 0;
  for (int32_t position = touched_from_; position < touched_to_; ++position) {
    TIndexEntry entry;
    ReadIndexEntry(position, entry);
    if (const uint8_t* first = data_window_.HeldAt(entry.Offset)) bytes[n++] = first;
    if (const uint8_t* last = data_window_.HeldAt(int64_t{entry.Offset} + entry.Length - 1)) bytes[n++] = last;
  }
  uint8_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum ^= *bytes[i];
  touched_bytes_ = sum;
}

void TkuvRecordset::PrefetchCloseBatch(int32_t from) {
  const int32_t to = std::min(count_, from + kTouchBatch);
  if (from >= to) return;
  TIndexEntry first;
  TIndexEntry last;
  ReadIndexEntry(from, first);
  ReadIndexEntry(to - 1, last);
  data_window_.Prefetch(first.Offset, int64_t{last.Offset} + last.Length);
}

void TkuvRecordset::ReadCurrentRecord() {
  try {
    buffer_.ForgetBlobPositions();
    ReadCurrentEntry();
    if (current_entry_.Offset < 0 || current_entry_.Length < 1) {
      buffer_.Unfix();
      buffer_.NullBits.SetAll(true);
    } else {
      // The window refuses bytes past the data.
      ReadRecordLocated(*data_, data_window_, current_entry_.Offset, current_entry_.Length, layouts_, eager_blobs_,
                        buffer_, fixed_prefix_);
    }
    loaded_ = true;
  } catch (const std::exception&) {
    RaiseReadError();
  }
  if (calculated_) extension_->BufferChanged();
}

void TkuvRecordset::RaiseReadError() const {
  throw EkuvRecordsetError("EOF error trying to read a " + definition_name_ + " recordset");
}

void TkuvRecordset::ClearRecordBuffer() {
  buffer_.Unfix();
  buffer_.NullBits.SetAll(true);
  buffer_.ForgetBlobPositions();
  loaded_ = false;
  modified_ = false;
}

namespace {
// The length stored before a long field's content at that place of the data,
// read through the read window; a length the data cannot hold is refused.
int32_t StoredLongLength(TReadWindow& window, TStream& data, int64_t at) {
  int32_t length;
  std::memcpy(&length, window.At(data, at, sizeof length), sizeof length);
  if (length < 0 || length > data.GetSize() - at - 4) throw Exception("Stream read error");
  return length;
}
}  // namespace

bool TkuvRecordset::LongFieldBytes(int32_t position, std::string& bytes) {
  bytes = buffer_.Values[position];
  int64_t at = buffer_.BlobPositions[position];
  if (!bytes.empty() || at == TRecordBuffer::kNoPosition) return !bytes.empty();
  try {
    const int32_t length = StoredLongLength(data_window_, *data_, at);
    if (length <= TReadWindow::kMaxSpanBytes) {
      bytes.assign(reinterpret_cast<const char*>(data_window_.At(*data_, at + 4, length)), static_cast<size_t>(length));
    } else {
      bytes.resize(static_cast<size_t>(length));
      data_->SetPosition(at + 4);
      data_->ReadBuffer(bytes.data(), length);
    }
  } catch (const std::exception&) {
    RaiseReadError();
  }
  return !bytes.empty();
}

// ---- reading values ----------------------------------------------------------------

Variant TkuvRecordset::GetValue(std::string_view name) {
  int32_t position = FieldIndex(name);
  if (position < 0) RaiseNoField(name);
  return GetValueByIndex(position);
}

inline TPrefixPlace TkuvRecordset::PlaceUnloaded(int32_t position, TStoredField& placed) {
  try {
    ReadCurrentEntry();
    if (current_entry_.Offset < 0 || current_entry_.Length < 1 || current_entry_.Length > kWholeRecordBytes) {
      return TPrefixPlace::Walk;
    }
    const uint8_t* record = data_window_.At(*data_, current_entry_.Offset, current_entry_.Length);
    return PlaceInPrefix(record, current_entry_.Length, layouts_.size(), fixed_prefix_, static_cast<size_t>(position),
                         placed);
  } catch (const std::exception&) {
    RaiseReadError();
  }
}

Variant TkuvRecordset::ReadValueInPlace(int32_t position) {
  // A pass that reads one number of each record reads it where it lies: it
  // neither copies the records nor locates their other fields. A second read
  // of the record loads it.
  in_place_ = false;
  ++record_reads_;
  TStoredField placed;
  switch (PlaceUnloaded(position, placed)) {
    case TPrefixPlace::Null:
      return Variant();
    case TPrefixPlace::Placed:
      return StoredBytesToVariant(layouts_[static_cast<size_t>(position)],
                                  {reinterpret_cast<const char*>(placed.Data), static_cast<size_t>(placed.Size)});
    case TPrefixPlace::Walk:
      break;
  }
  return ReadValueByIndex(position);
}

Variant TkuvRecordset::ReadValueByIndex(int32_t position) {
  CheckedPosition(position);
  LoadRecord();
  if (calculated_) extension_->ComputeField(position);
  if (buffer_.NullBits.GetBit(position)) return Variant();
  if (IsLongKind(layouts_[position].Kind)) {
    std::string bytes;
    return LongFieldBytes(position, bytes) ? Variant(std::move(bytes)) : Variant();
  }
  return StoredBytesToVariant(layouts_[position], buffer_.Value(position));
}

std::string_view TkuvRecordset::FieldText(int32_t position) {
  if (IsNull(position)) return {};
  TValueKind kind = layouts_[position].Kind;
  if (IsLongKind(kind)) return FieldData(position);
  std::string_view bytes = buffer_.Value(position);
  return kind == TValueKind::Text ? StoredText(bytes) : bytes;
}

void TkuvRecordset::UnlocateValue(int32_t position) {
  TStoredField& located = buffer_.Located[position];
  buffer_.Unfix();
  StoreBufferBytes(buffer_.Values[position], located.Data, located.Size, layouts_[position].Kind == TValueKind::Text);
  located = {};
}

Variant TkuvRecordset::DataToVariant(std::string_view bytes, int32_t position) const {
  return StoredBytesToVariant(FieldLayout(position), bytes);
}

bool TkuvRecordset::IsNull(int32_t position) {
  CheckedPosition(position);
  LoadRecord();
  if (calculated_) extension_->ComputeField(position);
  return buffer_.NullBits.GetBit(position);
}

// ---- writing values ------------------------------------------------------------------

void TkuvRecordset::SetValue(std::string_view name, const Variant& value) {
  int32_t position = FieldIndex(name);
  if (position < 0) RaiseNoField(name);
  SetValueByIndex(position, value);
}

void TkuvRecordset::SetValueByIndex(int32_t position, const Variant& value) {
  CheckedPosition(position);
  LoadRecord();
  SetFieldFromVariant(position, value);
  modified_ = true;
}

void TkuvRecordset::SetFieldFromVariant(int32_t position, const Variant& value) {
  CheckedPosition(position);
  if (value.IsEmpty() || value.IsNull() || (value.IsText() && value.RawText().empty())) {
    buffer_.Unfix();
    buffer_.NullBits.SetBit(position, true);
    return;
  }
  value_bytes_.clear();
  WriteFieldValue(FieldDef(position), layouts_[position], value, false, value_bytes_);
  // The written bytes become the field's by a swap: a value of megabytes (a
  // report's pages) is not copied once more beside the caller's own.
  EditedValue(position).swap(value_bytes_);
  ValueStored(position);
  ReleaseLargeScratch(value_bytes_);
}

void TkuvRecordset::SetNull(int32_t position) {
  CheckedPosition(position);
  LoadRecord();
  buffer_.Unfix();
  buffer_.NullBits.SetBit(position, true);
}

void TkuvRecordset::SetFieldRaw(int32_t position, std::string_view bytes) {
  EditedValue(position).assign(bytes);
  ValueStored(position);
}

std::string& TkuvRecordset::EditedValue(int32_t position) {
  CheckedPosition(position);
  LoadRecord();
  buffer_.Unfix();
  return buffer_.Values[position];
}

void TkuvRecordset::ValueStored(int32_t position) {
  buffer_.Located[position] = {};
  buffer_.NullBits.SetBit(position, buffer_.Values[position].empty());
  buffer_.BlobPositions[position] = TRecordBuffer::kNoPosition;
  modified_ = true;
  loaded_ = true;
  if (calculated_) extension_->BufferChanged();
}

// ---- long fields ----------------------------------------------------------------------

std::unique_ptr<TkuvBlobStream> TkuvRecordset::GetBlobStream(std::string_view name, uint8_t mode) {
  int32_t position = FieldIndex(name);
  if (position < 0) throw EkuvRecordsetError("Field " + std::string(name) + " not found");
  return GetBlobStream(position, mode);
}

std::unique_ptr<TkuvBlobStream> TkuvRecordset::GetBlobStream(int32_t position, uint8_t mode) {
  CheckedPosition(position);
  if (mode == TkuvBlobStream::kModeWrite) {
    auto stream = std::make_unique<TkuvBlobStream>(this, position, mode, false);
    stream->SetWriteBack(true);
    return stream;
  }
  if (mode != TkuvBlobStream::kModeRead) return std::make_unique<TkuvBlobStream>(this, position, mode, false);
  LoadRecord();
  int64_t at = buffer_.BlobPositions[position];
  if (at != TRecordBuffer::kNoPosition) {
    // A content within one span is copied through the read window, where the
    // records around it have mostly come already; a stream reading the data
    // on demand would seek and read the file for its length and its content.
    if (StoredLongLength(data_window_, *data_, at) <= TReadWindow::kMaxSpanBytes) {
      std::string bytes;
      LongFieldBytes(position, bytes);
      const auto size = static_cast<int32_t>(bytes.size());
      return TkuvBlobStream::CreateOnString(size, std::move(bytes));
    }
    return std::make_unique<TkuvBlobStream>(this, static_cast<int32_t>(at), mode, false);
  }
  if (buffer_.NullBits.GetBit(position)) return nullptr;
  return std::make_unique<TkuvBlobStream>(this, position, mode, true);
}

const std::string* TkuvRecordset::BlobBufferBytes(int32_t field) {
  LoadRecord();
  if (buffer_.NullBits.GetBit(field)) return nullptr;
  if (buffer_.Located[field].Data) UnlocateValue(field);
  return &buffer_.Values[field];
}

void TkuvRecordset::StoreBlob(const std::string& fieldName, const std::string& bytes) {
  int32_t position = FieldIndex(fieldName);
  if (position >= 0) SetFieldRaw(position, bytes);
}

void TkuvRecordset::BlobClosed(TkuvBlobStream& stream) {
  std::erase(open_blobs_, &stream);
}

std::unique_ptr<TkuvRecordset> TkuvRecordset::GetNestedRecordset(std::string_view name) {
  int32_t position = FieldIndex(name);
  if (position < 0) throw EkuvRecordsetError("Field " + std::string(name) + " not found");
  auto defs = std::make_unique<TKUVSymbolDefs>();
  defs->Assign(FieldDef(position).RecordDefs());
  bool loadDefinitions = !defs->Custom();
  auto nested = std::make_unique<TkuvRecordset>();
  nested->SetFieldDefs(std::move(defs));
  nested->definition_level_ = definition_level_;
  nested->eager_blobs_ = eager_blobs_;
  std::unique_ptr<TkuvBlobStream> blob = GetBlobStream(name, TkuvBlobStream::kModeRead);
  if (blob && blob->GetSize() > 0) {
    // Read in one piece: the loader reads a few bytes at a time, and the data
    // of a large recordset sends every read of its blobs to the file.
    TMemoryStream bytes(ReadRestOfStream(*blob));
    // A record's bytes may have come from anywhere: they never name shared files.
    nested->LoadFromStream(bytes, loadDefinitions, TStreamOrigin::Outside);
  }
  return nested;
}

}  // namespace kuv
