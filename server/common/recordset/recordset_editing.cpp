// TkuvRecordset: appending, editing and deleting records, clearing, copying
// and sharing data between recordsets, and the data checksum.
#include <algorithm>
#include <cstring>

#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/buffered_stream.h"
#include "server/common/streams/copy_streams.h"
#include "server/common/streams/stream_checksum.h"

namespace kuv {

namespace {
constexpr int64_t kMovePiece = 65536;
// Positions in the index are int32.
constexpr int64_t kMaxDataSize = INT32_MAX;

// Moves count bytes of the stream from from to to (the ranges may overlap).
void MoveStreamBytes(TStream& stream, int64_t from, int64_t to, int64_t count) {
  if (count <= 0 || from == to) return;
  std::vector<uint8_t> piece(static_cast<size_t>(std::min(count, kMovePiece)));
  for (int64_t done = 0; done < count;) {
    int64_t n = std::min(count - done, kMovePiece);
    // Moving up, the last bytes go first so that nothing is overwritten before it is read.
    int64_t at = to > from ? count - done - n : done;
    stream.SetPosition(from + at);
    stream.ReadBuffer(piece.data(), n);
    stream.SetPosition(to + at);
    stream.WriteBuffer(piece.data(), n);
    done += n;
  }
}

std::unique_ptr<TkuvStream> CopyOf(TkuvStream& source, std::unique_ptr<TkuvStream> copy) {
  CopyStreams(source, *copy, 0);
  return copy;
}

bool NullValue(const Variant& value) { return value.IsEmpty() || value.IsNull(); }
}  // namespace

// ---- storage ----------------------------------------------------------------------

void TkuvRecordset::RaiseReadOnly() const { throw EkuvRecordsetError("Can not write to a ReadOnly recordset"); }

void TkuvRecordset::CheckWritable() const {
  if (read_only_) RaiseReadOnly();
}

void TkuvRecordset::CheckDataLimit(int64_t end) const {
  if (end > kMaxDataSize) {
    throw EkuvRecordsetError("The data of the " + definition_name_ + " recordset can not pass " +
                             std::to_string(kMaxDataSize) + " bytes");
  }
}

void TkuvRecordset::GiveDependantsPrivateData() {
  for (TkuvRecordset* dependant : std::vector<TkuvRecordset*>(dependants_)) dependant->WritableData();
}

void TkuvRecordset::LeaveDataOwner() {
  if (!data_owner_) return;
  std::erase(data_owner_->dependants_, this);
  data_owner_ = nullptr;
}

void TkuvRecordset::ReplaceData(std::unique_ptr<TkuvStream> data, bool foreign) {
  GiveDependantsPrivateData();
  LeaveDataOwner();
  data_ = std::move(data);
  data_foreign_ = foreign;
  data_window_.Invalidate();
  large_buffers_ = false;
}

void TkuvRecordset::UseLargeBuffers() {
  for (TkuvStream* stream : {data_.get(), index_.get()}) {
    auto* buffered = dynamic_cast<TkuvBufferedStream*>(&stream->Inner());
    if (!buffered) continue;
    buffered->SetBufferSize(kLargeBufferBytes);
    // Reads go straight to the file in the sizes the read windows choose:
    // a large read buffer would load a whole buffer for every jump.
    buffered->SetBufferingModes(TkuvBufferedStream::kBufferWrites);
  }
  large_buffers_ = true;
}

void TkuvRecordset::ReplaceIndex(std::unique_ptr<TkuvStream> index, bool foreign) {
  index_ = std::move(index);
  index_foreign_ = foreign;
  index_window_.Invalidate();
  large_buffers_ = false;
}

void TkuvRecordset::DropSharedData() {
  LeaveDataOwner();
  ReplaceData(NewTemporaryStream(), false);
  ReplaceIndex(NewTemporaryStream(), false);
  RecountRecords();
}

TkuvStream& TkuvRecordset::WritableData() {
  if (data_foreign_) ReplaceData(CopyOf(*data_, NewTemporaryStream()), false);
  return *data_;
}

TkuvStream& TkuvRecordset::WritableIndex() {
  if (index_foreign_) ReplaceIndex(CopyOf(*index_, NewTemporaryStream()), false);
  return *index_;
}

void TkuvRecordset::RecomputeAppendPosition() { append_position_ = count_ == 0 ? 0 : data_->GetSize(); }

void TkuvRecordset::WriteRecordAt(int64_t offset, const std::string& bytes) {
  CheckDataLimit(offset + static_cast<int64_t>(bytes.size()));
  TkuvStream& data = WritableData();
  data.SetPosition(offset);
  data.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  data_window_.Written(offset, bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::vector<TkuvRecordset::TIndexEntry> TkuvRecordset::ReadWholeIndex() {
  std::vector<TIndexEntry> entries(static_cast<size_t>(count_));
  index_->SetPosition(0);
  index_->ReadBuffer(entries.data(), int64_t{count_} * 8);
  return entries;
}

void TkuvRecordset::WriteWholeIndex(const std::vector<TIndexEntry>& entries) {
  TkuvStream& index = WritableIndex();
  index_window_.Invalidate();
  index.SetSize(static_cast<int64_t>(entries.size()) * 8);
  index.SetPosition(0);
  index.WriteBuffer(entries.data(), static_cast<int64_t>(entries.size()) * 8);
}

void TkuvRecordset::ShiftEntriesFrom(std::vector<TIndexEntry>& entries, int64_t from, int64_t by) {
  for (TIndexEntry& entry : entries) {
    if (entry.Offset >= from) entry.Offset = static_cast<int32_t>(entry.Offset + by);
  }
}

void TkuvRecordset::FollowMove(TkuvStream& index, const TRecordMove& move) {
  std::vector<TIndexEntry> entries(static_cast<size_t>(index.GetSize() / sizeof(TIndexEntry)));
  index.SetPosition(0);
  index.ReadBuffer(entries.data(), static_cast<int64_t>(entries.size() * sizeof(TIndexEntry)));
  // The moved record is found by its old place, before the shift; it is set to its new place after it.
  std::vector<size_t> moved;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Offset == move.OldOffset && entries[i].Length == move.OldLength) moved.push_back(i);
  }
  ShiftEntriesFrom(entries, move.ShiftFrom, move.ShiftBy);
  for (auto i = moved.rbegin(); i != moved.rend(); ++i) {
    if (move.Gone) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*i));
    else entries[*i] = {move.NewOffset, move.NewLength};
  }
  index.SetSize(0);
  index.SetPosition(0);
  index.WriteBuffer(entries.data(), static_cast<int64_t>(entries.size() * sizeof(TIndexEntry)));
}

void TkuvRecordset::PrepareChange() {
  if (extension_) extension_->BeforeChange();
  for (TkuvBlobStream* blob : std::vector<TkuvBlobStream*>(open_blobs_)) blob->Detach();
  GiveDependantsPrivateData();
}

// ---- appending ----------------------------------------------------------------------

void TkuvRecordset::Append() {
  if (appending_) return;
  ClearRecordBuffer();
  appending_ = true;
  modified_ = false;
  loaded_ = true;
}

void TkuvRecordset::PostNew() {
  DoBeforePost();
  PrepareChange();
  // Checked before the bytes are written: a read-only recordset's data is
  // the caller's stream.
  CheckWritable();
  record_bytes_.clear();
  AppendNullBits(buffer_.NullBits, record_bytes_);
  // Sized at once: a long value followed by others would double the room.
  size_t valueBytes = 0;
  for (int32_t i = 0; i < FieldCount(); ++i)
    if (!buffer_.NullBits.GetBit(i)) valueBytes += BufferedValueBytes(layouts_[i], buffer_.Value(i));
  record_bytes_.reserve(record_bytes_.size() + valueBytes);
  for (int32_t i = 0; i < FieldCount(); ++i) {
    if (buffer_.NullBits.GetBit(i)) continue;
    // A long field of a record read from the data may still be there only.
    if (IsLongKind(layouts_[i].Kind) && buffer_.Values[i].empty()) {
      LongFieldBytes(i, value_bytes_);
      AppendLengthPrefixed(value_bytes_, record_bytes_);
    } else {
      AppendBufferedValue(layouts_[i], buffer_.Value(i), record_bytes_);
    }
  }
  WriteRecordAt(append_position_, record_bytes_);
  ReleaseLargeScratch(record_bytes_);
  ReleaseLargeScratch(value_bytes_);
  FinishAppend();
}

void TkuvRecordset::PostPending() {
  if (appending_ && modified_) PostNew();
  appending_ = false;
}

void TkuvRecordset::FinishAppend() {
  CheckWritable();
  PrepareChange();
  int64_t end = data_->Position();
  CheckDataLimit(end);
  if (end > kLargeDataBytes && !large_buffers_) UseLargeBuffers();
  TIndexEntry entry{static_cast<int32_t>(append_position_), static_cast<int32_t>(end - append_position_)};
  // Bytes written into the data by other code than PostNew.
  data_window_.Changed(append_position_, end);
  TkuvStream& index = WritableIndex();
  index.SetPosition(int64_t{count_} * 8);
  index.WriteBuffer(&entry, sizeof entry);
  index_window_.Written(int64_t{count_} * 8, &entry, sizeof entry);
  current_ = count_;
  loaded_ = true;
  appending_ = false;
  append_position_ = end;
  ++count_;
  modified_ = false;
  data_changed_ = true;
}

void TkuvRecordset::AppendEncoded(std::string_view records, std::span<const int32_t> lengths) {
  if (lengths.empty()) return;
  PostPending();
  PrepareChange();
  CheckWritable();
  int64_t end = append_position_ + static_cast<int64_t>(records.size());
  CheckDataLimit(end);
  std::vector<TIndexEntry> entries(lengths.size());
  int64_t at = append_position_;
  for (size_t i = 0; i < lengths.size(); ++i) {
    entries[i] = {static_cast<int32_t>(at), lengths[i]};
    at += lengths[i];
  }
  if (at != end) throw EkuvRecordsetError("Record lengths do not match the records appended");
  TkuvStream& data = WritableData();
  data.SetPosition(append_position_);
  data.WriteBuffer(records.data(), static_cast<int64_t>(records.size()));
  data_window_.Changed(append_position_, end);
  if (end > kLargeDataBytes && !large_buffers_) UseLargeBuffers();
  TkuvStream& index = WritableIndex();
  int64_t indexAt = int64_t{count_} * 8;
  index.SetPosition(indexAt);
  index.WriteBuffer(entries.data(), static_cast<int64_t>(entries.size() * sizeof(TIndexEntry)));
  index_window_.Changed(indexAt, indexAt + static_cast<int64_t>(entries.size() * sizeof(TIndexEntry)));
  count_ += static_cast<int32_t>(lengths.size());
  current_ = count_ - 1;
  loaded_ = false;
  appending_ = false;
  append_position_ = end;
  modified_ = false;
  data_changed_ = true;
}

void TkuvRecordset::AppendValues(std::span<const Variant> values) {
  PrepareChange();
  CheckWritable();
  int32_t fields = FieldCount();
  // The null bits as TBits lays them out: every bit set but those of the fields with values.
  int32_t bitBytes = NullBitBytesFor(fields);
  record_bytes_.assign(1, static_cast<char>(bitBytes));
  record_bytes_.append(static_cast<size_t>(bitBytes), '\xFF');
  int32_t given = std::min(fields, static_cast<int32_t>(values.size()));
  for (int32_t i = 0; i < given; ++i) {
    if (!NullValue(values[i])) record_bytes_[1 + i / 8] = static_cast<char>(record_bytes_[1 + i / 8] & ~(1 << (i % 8)));
  }
  for (int32_t i = 0; i < given; ++i) {
    if (NullValue(values[i])) continue;
    const TKUVSymbolDef& def = *layouts_[i].Def;
    try {
      WriteFieldValue(def, layouts_[i], values[i], true, record_bytes_);
    } catch (const std::exception&) {
      throw EkuvRecordsetError("Error trying to write field " + def.Name() + " at " + definition_name_ + " to " +
                               std::string(1, def.DataType()));
    }
  }
  WriteRecordAt(append_position_, record_bytes_);
  ReleaseLargeScratch(record_bytes_);
  FinishAppend();
  loaded_ = false;
}

void TkuvRecordset::Cancel() {
  appending_ = false;
  ClearRecordBuffer();
}

// ---- editing -------------------------------------------------------------------------

std::string TkuvRecordset::BuildEditedRecord(std::vector<std::pair<int32_t, int64_t>>& blobPositions) {
  std::string record;
  AppendNullBits(buffer_.NullBits, record);
  std::string bytes;
  for (int32_t i = 0; i < FieldCount(); ++i) {
    if (buffer_.NullBits.GetBit(i)) continue;
    if (!IsLongKind(layouts_[i].Kind)) {
      AppendBufferedValue(layouts_[i], buffer_.Value(i), record);
      continue;
    }
    LongFieldBytes(i, bytes);
    blobPositions.emplace_back(i, static_cast<int64_t>(record.size()));
    AppendLengthPrefixed(bytes, record);
    buffer_.Values[i].clear();
  }
  return record;
}

int64_t TkuvRecordset::PlaceEditedRecord(const TIndexEntry& old, int64_t length) {
  TkuvStream& data = WritableData();
  int64_t size = data.GetSize();
  int64_t growth = length - old.Length;
  // Append-only: a longer record goes to the end and the old bytes stay.
  if (append_only_) return growth > 0 ? size : old.Offset;
  CheckDataLimit(size + growth);
  int64_t tail = int64_t{old.Offset} + old.Length;
  if (growth != 0) data_window_.Invalidate();
  MoveStreamBytes(data, tail, tail + growth, size - tail);
  if (growth < 0) data.SetSize(size + growth);
  return old.Offset;
}

void TkuvRecordset::Update() {
  if (!loaded_) return;
  CheckWritable();
  // A new record is not in the data yet: rewriting would replace another.
  if (appending_) {
    PostNew();
    return;
  }
  if (current_ < 0 || current_ >= count_) throw EkuvRecordsetError("No current record in the " + definition_name_ + " recordset");
  PrepareChange();
  std::vector<std::pair<int32_t, int64_t>> blobPositions;
  std::string record = BuildEditedRecord(blobPositions);
  std::vector<TIndexEntry> entries = ReadWholeIndex();
  TIndexEntry old = entries[current_];
  int64_t size = data_->GetSize();
  // An entry outside the data (an empty record) is written as a new record.
  if (old.Offset < 0 || old.Length < 0 || int64_t{old.Offset} + old.Length > size) old = {static_cast<int32_t>(size), 0};
  auto length = static_cast<int64_t>(record.size());
  int64_t offset = PlaceEditedRecord(old, length);
  WriteRecordAt(offset, record);
  buffer_.ForgetBlobPositions();
  for (auto [field, at] : blobPositions) buffer_.BlobPositions[field] = offset + at;
  if (offset != old.Offset || length != old.Length) {
    TRecordMove move{entries[current_].Offset, entries[current_].Length, static_cast<int32_t>(offset),
                     static_cast<int32_t>(length)};
    if (!append_only_) {
      move.ShiftFrom = int64_t{old.Offset} + old.Length;
      move.ShiftBy = length - old.Length;
      ShiftEntriesFrom(entries, move.ShiftFrom, move.ShiftBy);
    }
    entries[current_] = {move.NewOffset, move.NewLength};
    WriteWholeIndex(entries);
    RecomputeAppendPosition();
    if (extension_) extension_->RecordMoved(move);
  }
  loaded_ = true;
  appending_ = false;
  modified_ = false;
  data_changed_ = true;
}

void TkuvRecordset::StoreCalculatedFields() {
  if (!calculated_ || count_ == 0) return;
  std::vector<int32_t> calculated;
  for (int32_t i = 0; i < FieldCount(); ++i) {
    if (extension_->IsCalculated(i)) calculated.push_back(i);
  }
  if (calculated.empty()) return;
  PrepareChange();
  std::unique_ptr<TkuvStream> data = NewTemporaryStream();
  std::vector<TIndexEntry> entries(static_cast<size_t>(count_));
  std::vector<std::pair<int32_t, int64_t>> blobPositions;
  for (int32_t i = 0; i < count_; ++i) {
    GoTo(i);
    for (int32_t field : calculated) FieldData(field);
    blobPositions.clear();
    std::string record = BuildEditedRecord(blobPositions);
    int64_t at = data->Position();
    auto length = static_cast<int64_t>(record.size());
    CheckDataLimit(at + length);
    data->WriteBuffer(record.data(), length);
    entries[i] = {static_cast<int32_t>(at), static_cast<int32_t>(length)};
  }
  ReplaceData(std::move(data), false);
  ReplaceIndex(NewTemporaryStream(), false);
  WriteWholeIndex(entries);
  if (data_->GetSize() > kLargeDataBytes) UseLargeBuffers();
  current_ = -1;
  RecountRecords();
}

void TkuvRecordset::Delete() {
  CheckWritable();
  if (count_ == 0) {
    current_ = -1;
    return;
  }
  if (current_ < 0 || current_ >= count_) return;
  PrepareChange();
  std::vector<TIndexEntry> entries = ReadWholeIndex();
  TIndexEntry gone = entries[current_];
  entries.erase(entries.begin() + current_);
  int64_t size = data_->GetSize();
  TRecordMove move{gone.Offset, gone.Length};
  move.Gone = true;
  if (!append_only_ && gone.Offset >= 0 && gone.Length > 0 && int64_t{gone.Offset} + gone.Length <= size) {
    TkuvStream& data = WritableData();
    int64_t tail = int64_t{gone.Offset} + gone.Length;
    data_window_.Invalidate();
    MoveStreamBytes(data, tail, gone.Offset, size - tail);
    data.SetSize(size - gone.Length);
    move.ShiftFrom = tail;
    move.ShiftBy = -int64_t{gone.Length};
    ShiftEntriesFrom(entries, move.ShiftFrom, move.ShiftBy);
  }
  WriteWholeIndex(entries);
  if (extension_) extension_->RecordMoved(move);
  --count_;
  loaded_ = false;
  appending_ = false;
  if (current_ >= count_ && move_to_last_on_delete_ && count_ > 0) GoTo(count_ - 1);
  RecomputeAppendPosition();
  data_changed_ = true;
}

// ---- clearing, copying and taking over -----------------------------------------------------

void TkuvRecordset::Clear() {
  PrepareChange();
  CheckWritable();
  tags_.Clear();
  ClearRecordBuffer();
  if (data_foreign_) ReplaceData(NewTemporaryStream(), false);
  else data_->SetSize(0);
  if (index_foreign_) ReplaceIndex(NewTemporaryStream(), false);
  else index_->SetSize(0);
  data_window_.Invalidate();
  index_window_.Invalidate();
  data_->SetPosition(0);
  index_->SetPosition(0);
  count_ = 0;
  current_ = -1;
  appending_ = false;
  modified_ = false;
  loaded_ = false;
  append_position_ = 0;
  data_changed_ = true;
  if (extension_) extension_->Cleared();
}

void TkuvRecordset::Reset() {
  if (extension_) extension_->BeforeReset();
  Clear();
  Append();
}

int32_t TkuvRecordset::CopyFrom(TkuvRecordset& source, bool share, bool copySchema) {
  if (&source == this) return 0;
  CheckWritable();
  PrepareChange();
  if (data_owner_) ReplaceData(NewTemporaryStream(), false);
  Clear();
  tags_.Assign(source.tags_);
  if (copySchema) {
    auto schema = std::make_unique<TKUVSymbolDefs>();
    if (source.schema_) schema->Assign(*source.schema_);
    CheckFieldCount(MergedFieldCount(*schema));
    schema_ = std::move(schema);
  }
  CopyStreams(*source.index_, *index_, 0);
  if (share) ReplaceData(std::make_unique<TkuvStream>(static_cast<TStream&>(*source.data_)), true);
  else CopyStreams(*source.data_, *data_, 0);
  data_window_.Invalidate();
  index_window_.Invalidate();
  PrepareFields();
  if (copySchema) SchemaChanged();
  RecountRecords();
  if (!share) return 0;
  data_owner_ = &source;
  source.dependants_.push_back(this);
  return static_cast<int32_t>(source.dependants_.size()) - 1;
}

void TkuvRecordset::Get(TkuvRecordset& source) {
  if (&source == this) return;
  if (!source.data_ || !source.index_ || !source.schema_) throw EkuvRecordsetError("Invalid source in TkuvRecordset.Get");
  PrepareChange();
  source.PrepareChange();
  // Data that is not the source's own cannot change hands.
  source.WritableData();
  source.WritableIndex();
  ReplaceData(std::move(source.data_), false);
  ReplaceIndex(std::move(source.index_), false);
  tags_ = std::move(source.tags_);
  schema_ = std::move(source.schema_);
  source.tags_ = TkuvTagBag();
  source.ReplaceData(NewTemporaryStream(), false);
  source.ReplaceIndex(NewTemporaryStream(), false);
  source.PrepareFields();
  source.current_ = -1;
  source.RecountRecords();
  current_ = -1;
  PrepareFields();
  SchemaChanged();
  RecountRecords();
}

uint32_t TkuvRecordset::DataChecksum() {
  if (data_changed_ || checksum_ == 0) {
    checksum_ = StreamChecksum(*data_);
    data_changed_ = false;
  }
  return checksum_;
}

}  // namespace kuv
