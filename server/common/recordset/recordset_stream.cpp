// The recordset stream: how a recordset is saved, loaded and opened in place.
// Integers little-endian; int32 signed, uint16 unsigned.
//
//   size              int32: bytes after it, up to the end of   flag 0x02
//                     the index chunk (see below)
//   version           1 byte, 1                                  always
//   flags             1 byte                                     always
//   tag chunk         int32 L + L bytes: the tag bag             always
//                     (int32 count, then name and value as
//                     int32 length + bytes each); L 0 = no tags
//   definitions       int32 L + the symbol-definition chunk      flag 0x01
//   data file name    uint16 length + characters                 flag 0x08
//   index file name   uint16 length + characters                 flag 0x08
//   empty data/index  two int32 0                                flag 0x20 without 0x08
//   data chunk        int32 D + D bytes: the records             neither 0x08 nor 0x20
//                     (record_format.cpp)
//   index chunk       int32 X + X bytes: per record int32        neither 0x08 nor 0x20
//                     offset in the data chunk, int32 length
//
// A chunk whose length is 0 or negative is empty. The size prefix is 14 + the
// tag, data and index bytes (+ 4 + the definitions bytes with 0x01), whatever
// the other flags say.
//
// Flags: 0x01 definitions chunk; 0x02 size prefix; 0x04 nothing; 0x08 data
// and index in the two named files; 0x10 full (not compact) definition
// records; 0x20 no data; 0x40 and 0x80 kept in the recordset's flags byte.
//
// Reading checks every length against what the source holds, and every index
// entry against the data: a record's length bounds what its reader takes for
// its values. The named files of 0x08 are honoured only for a stream handed
// over inside the process, and only inside the private temporary folder
// (shared_file_name.h).
#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/core/string_stream.h"
#include "platform/text/ansi_case.h"
#include "server/common/hash/sub_stream.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/saved_definitions.h"
#include "server/common/recordset/shared_file_name.h"
#include "server/common/streams/copy_streams.h"

namespace kuv {

namespace {
constexpr uint8_t kVersion = 1;
constexpr int64_t kFixedPrefixBytes = 14;  // version, flags, three chunk lengths

struct TProgressSpan {
  int32_t Base;
  int32_t Span;
};
constexpr TProgressSpan kTagProgress{0, 20};
constexpr TProgressSpan kDefinitionsProgress{20, 30};
constexpr TProgressSpan kDataProgress{30, 60};
constexpr TProgressSpan kIndexProgress{90, 10};

[[noreturn]] void RaiseCopyError() { throw Exception("Stream copy error at kuvStreams.CopyStreams"); }

int32_t ChunkLength(int64_t size) {
  if (size > INT32_MAX) throw EkuvRecordsetError("Recordset too large for its stream");
  return static_cast<int32_t>(size);
}

uint8_t ReadByte(TkuvStream& in) {
  uint8_t value;
  in.ReadBuffer(&value, 1);
  return value;
}

void WriteByte(TkuvStream& out, uint8_t value) { out.WriteBuffer(&value, 1); }

void WriteChunk(TkuvStream& out, TMemoryStream& chunk) {
  out.WriteInteger(ChunkLength(chunk.GetSize()));
  out.WriteBuffer(chunk.Memory(), chunk.GetSize());
}

void WriteStreamChunk(TkuvStream& out, TStream& chunk) {
  int64_t size = chunk.GetSize();
  out.WriteInteger(ChunkLength(size));
  if (size > 0) CopyStreams(chunk, out, 0);
}

void WriteFileName(TkuvStream& out, const std::string& name) {
  if (name.size() > UINT16_MAX) throw EkuvRecordsetError("File name too long for a recordset stream");
  out.WriteWord(static_cast<uint16_t>(name.size()));
  out.WriteRaw(name);
}

std::string ReadFileName(TkuvStream& in) { return in.ReadExact(in.ReadWord()); }

// Whether every index entry that names a record (offset 0 or more, length 1
// or more; others read as all-null records) lies inside dataSize bytes. The
// index is read in blocks from its start; its position is kept.
bool IndexEntriesInsideData(TStream& index, int64_t dataSize) {
  // Read through the stack: a small recordset's load allocates nothing here.
  constexpr int64_t kBlockEntries = 512;
  int32_t block[2 * kBlockEntries];
  const int64_t count = index.GetSize() / 8;
  const int64_t kept = index.Position();
  index.SetPosition(0);
  for (int64_t done = 0; done < count;) {
    int64_t n = std::min(kBlockEntries, count - done);
    index.ReadBuffer(block, n * 8);
    for (int64_t i = 0; i < n; ++i) {
      int64_t offset = block[2 * i];
      int64_t length = block[2 * i + 1];
      if (offset >= 0 && length >= 1 && length > dataSize - offset) return false;
    }
    done += n;
  }
  index.SetPosition(kept);
  return true;
}

// A memory or string stream written at its end grows once to take the
// whole recordset instead of doubling its room while the chunks arrive.
// Only a plain one (a type test, where a cast would walk the stream's bases
// on every save): one of a type of its own may watch or cap what it is given.
void SizeMemoryStream(TStream& stream, int64_t bytes) {
  if (typeid(stream) == typeid(TStringStream)) {
    auto& text = static_cast<TStringStream&>(stream);
    if (text.Position() == text.GetSize()) text.Reserve(text.GetSize() + bytes);
    return;
  }
  if (typeid(stream) != typeid(TMemoryStream)) return;
  auto* memory = static_cast<TMemoryStream*>(&stream);
  int64_t position = memory->Position();
  if (position != memory->GetSize()) return;
  memory->SetSize(position + bytes);
  memory->SetPosition(position);
}
}  // namespace

// ---- saving ---------------------------------------------------------------------

void TkuvRecordset::SaveToStream(TStream& stream, uint8_t flags) {
  if (flags == 0) flags = flags_ & kKeptFlagsMask;
  if (schema_) CheckFieldCount(schema_->Count());
  TMemoryStream tags;
  tags_.SaveToStream(tags);
  TMemoryStream definitions;
  if ((flags & kFlagDefinitions) && schema_) {
    schema_->SaveToStream(definitions, !(flags & kFlagFullDefinitions), definition_level_);
  }
  int64_t dataSize = data_->GetSize();
  int64_t indexSize = index_->GetSize();
  int64_t size = kFixedPrefixBytes + tags.GetSize() + dataSize + indexSize;
  if (flags & kFlagDefinitions) size += 4 + definitions.GetSize();
  TkuvStream out(stream);
  if (!(flags & (kFlagSharedFiles | kFlagNoData))) SizeMemoryStream(stream, flags & kFlagSizePrefix ? 4 + size : size);
  if (flags & kFlagSizePrefix) out.WriteInteger(ChunkLength(size));
  WriteByte(out, kVersion);
  WriteByte(out, flags);
  WriteChunk(out, tags);
  if (flags & kFlagDefinitions) WriteChunk(out, definitions);
  if (flags & kFlagSharedFiles) {
    WriteFileName(out, SharedTempFileNameOf(*data_));
    WriteFileName(out, SharedTempFileNameOf(*index_));
  } else if (flags & kFlagNoData) {
    out.WriteInteger(0);
    out.WriteInteger(0);
  } else {
    WriteStreamChunk(out, *data_);
    WriteStreamChunk(out, *index_);
  }
}

// ---- loading -----------------------------------------------------------------------

void TkuvRecordset::ReportProgress(int32_t percent) {
  bool abort = false;
  on_progress_(*this, progress_base_ + percent * progress_span_ / 100, abort);
}

namespace {
// The next length bytes of a stream in memory, checked against what it
// holds; nullptr for a stream of another kind, whose size may not be known.
const uint8_t* BytesInMemory(TkuvStream& in, int32_t length) {
  if (typeid(in.Inner()) != typeid(TMemoryStream)) return nullptr;
  const auto& memory = static_cast<const TMemoryStream&>(in.Inner());
  const int64_t at = in.Position();
  if (at < 0 || length > memory.Size() - at) RaiseCopyError();
  return memory.Memory() + at;
}
}  // namespace

void TkuvRecordset::CopyChunk(TkuvStream& in, TStream& destination, int32_t base, int32_t span) {
  PassChunk(in, &destination, base, span);
}

void TkuvRecordset::PassChunk(TkuvStream& in, TStream* destination, int32_t base, int32_t span) {
  int32_t length = in.ReadInteger();
  if (length <= 0) return;
  progress_base_ = base;
  progress_span_ = span;
  // A recordset in memory (a nested one, a row at a time) gives its chunk
  // at once; where no one wants it, it is only passed over.
  if (const uint8_t* bytes = BytesInMemory(in, length)) {
    if (destination) destination->WriteBuffer(bytes, length);
    in.Seek(length, SeekOrigin::Current);
    if (on_progress_) ReportProgress(100);
    return;
  }
  TCopyProgressEvent progress;
  if (on_progress_) progress = [this](int32_t percent, bool&) { ReportProgress(percent); };
  // Copied piece by piece: a forged length never takes more memory than the
  // source really holds.
  TMemoryStream discarded;
  CopyStreams(in, destination ? *destination : discarded, length, progress);
}

void TkuvRecordset::ReadTagChunk(TkuvStream& in) {
  TMemoryStream chunk;
  CopyChunk(in, chunk, kTagProgress.Base, kTagProgress.Span);
  if (chunk.GetSize() == 0) return;
  chunk.SetPosition(0);
  tags_.LoadFromStream(chunk);
}

std::optional<TSavedDefinitionsPlace> FindSavedDefinitions(TStream& saved) {
  const int64_t start = saved.Position();
  std::optional<TSavedDefinitionsPlace> place;
  TkuvStream in(saved);
  // A length no longer than what remains: a chunk the load would refuse is none here.
  auto chunkLength = [&in] {
    const int32_t length = in.GetSize() - in.Position() >= 4 ? in.ReadInteger() : -1;
    return length > in.GetSize() - in.Position() ? -1 : length;
  };
  if (saved.GetSize() - start >= 2) {
    ReadByte(in);
    const uint8_t flags = ReadByte(in);
    if (const int32_t tags = chunkLength(); flags & TkuvRecordset::kFlagDefinitions && tags >= 0) {
      in.SetPosition(in.Position() + std::max(tags, 0));
      if (const int32_t length = chunkLength(); length >= 0) place = TSavedDefinitionsPlace{flags, in.Position(), length};
    }
  }
  saved.SetPosition(start);
  return place;
}

std::string SavedDefinitions(TStream& saved) {
  const std::optional<TSavedDefinitionsPlace> place = FindSavedDefinitions(saved);
  if (!place) return {};
  const int64_t start = saved.Position();
  std::string definitions(1 + static_cast<size_t>(place->Length), static_cast<char>(place->Flags));
  saved.SetPosition(place->Chunk);
  saved.ReadBuffer(definitions.data() + 1, place->Length);
  saved.SetPosition(start);
  return definitions;
}

void TkuvRecordset::ReadDefinitionsChunk(TkuvStream& in, bool loadDefinitions) {
  const bool keepHeld = !loadDefinitions && FieldCount() > 0;
  if (keepHeld) PassChunk(in, nullptr, kDefinitionsProgress.Base, kDefinitionsProgress.Span);
  else LoadDefinitionsChunk(in);
  if (schema_) {
    definition_name_ = schema_->GetName();
    result_definitions_ = schema_->GetKind() != kParameterKind;
  }
  // The fields prepared for the definitions held stay, unless those changed
  // since: a nested recordset loaded row after row keeps its definitions.
  if (keepHeld && FieldsPrepared())
    ClearPreparedBuffer();
  else
    PrepareFields();
  SchemaChanged();
}

void TkuvRecordset::LoadDefinitionsChunk(TkuvStream& in) {
  TMemoryStream chunk;
  CopyChunk(in, chunk, kDefinitionsProgress.Base, kDefinitionsProgress.Span);
  if (chunk.GetSize() == 0) return;
  chunk.SetPosition(0);
  auto defs = std::make_unique<TKUVSymbolDefs>();
  defs->LoadFromStream(chunk, true, definition_level_);
  CheckFieldCount(MergedFieldCount(*defs));
  // An answer's compact definitions of the set this recordset already
  // holds lack what the full ones say (captions, defaults, constraints,
  // lookups): those stay.
  if (schema_ && !(flags_ & kFlagFullDefinitions) && defs->GetKind() == schema_->GetKind() &&
      AnsiSameText(defs->GetName(), schema_->GetName()))
    defs->CompleteFrom(*schema_);
  schema_ = std::move(defs);
}

void TkuvRecordset::OpenSharedFiles(TkuvStream& in, TStreamOrigin origin) {
  if (origin != TStreamOrigin::InProcess) throw EkuvRecordsetError("Invalid shared file name in recordset stream");
  std::string dataName = ReadFileName(in);
  std::string indexName = ReadFileName(in);
  std::unique_ptr<TkuvStream> data = OpenSharedTempFile(dataName);
  std::unique_ptr<TkuvStream> index = OpenSharedTempFile(indexName);
  // The writer's files: read here, copied before any change.
  ReplaceData(std::move(data), true);
  ReplaceIndex(std::move(index), true);
}

void TkuvRecordset::CheckRecordsInsideData() const {
  if (!IndexEntriesInsideData(*index_, data_->GetSize())) RaiseReadError();
}

void TkuvRecordset::LoadFromStream(TStream& stream, bool loadDefinitions, TStreamOrigin origin) {
  Clear();
  try {
    TkuvStream in(stream);
    if (ReadByte(in) > kVersion) throw EkuvRecordsetError("Unsupported recordset version");
    flags_ = ReadByte(in);
    ReadTagChunk(in);
    if (flags_ & kFlagDefinitions) ReadDefinitionsChunk(in, loadDefinitions);
    if (flags_ & kFlagSharedFiles) {
      OpenSharedFiles(in, origin);
    } else {
      CopyChunk(in, WritableData(), kDataProgress.Base, kDataProgress.Span);
      CopyChunk(in, WritableIndex(), kIndexProgress.Base, kIndexProgress.Span);
    }
    CheckRecordsInsideData();
  } catch (...) {
    ClearAfterFailedLoad();
    throw;
  }
  data_window_.Invalidate();
  index_window_.Invalidate();
  RecountRecords();
  // The calculated fields' values go into the records, so that a save and
  // the checksum hold them.
  try {
    StoreCalculatedFields();
  } catch (...) {
    ClearAfterFailedLoad();
    throw;
  }
  data_changed_ = true;
}

void TkuvRecordset::ClearAfterFailedLoad() {
  try {
    Clear();
  } catch (const std::exception&) {
    // The load's own error is the one to report.
  }
}

// ---- opening in place ------------------------------------------------------------------

std::unique_ptr<TkuvStream> TkuvRecordset::ChunkWindow(TkuvStream& in) {
  int64_t length = std::max(0, in.ReadInteger());
  int64_t start = in.Position();
  if (length > in.GetSize() - start) RaiseCopyError();
  auto window = std::make_unique<TSubStream>(&in.Inner(), false, length, start);
  in.SetPosition(start + length);
  return std::make_unique<TkuvStream>(std::move(window));
}

void TkuvRecordset::OpenInPlace(TStream& stream, std::unique_ptr<TStream> owned) {
  PrepareChange();
  read_only_ = false;
  // The windows onto an earlier source go before that source does.
  ReplaceData(NewTemporaryStream(), false);
  ReplaceIndex(NewTemporaryStream(), false);
  Clear();
  owned_source_ = std::move(owned);
  source_stream_ = &stream;
  int64_t end = 0;
  try {
    TkuvStream in(stream);
    ReadByte(in);
    flags_ = ReadByte(in);
    ReadTagChunk(in);
    if (flags_ & kFlagDefinitions) ReadDefinitionsChunk(in, true);
    if (flags_ & kFlagSharedFiles) {
      OpenSharedFiles(in, TStreamOrigin::InProcess);
    } else {
      std::unique_ptr<TkuvStream> data = ChunkWindow(in);
      std::unique_ptr<TkuvStream> index = ChunkWindow(in);
      ReplaceData(std::move(data), true);
      ReplaceIndex(std::move(index), true);
    }
    // Reading the index through its window moves the source.
    end = stream.Position();
    CheckRecordsInsideData();
  } catch (...) {
    ClearAfterFailedLoad();
    throw;
  }
  RecountRecords();
  data_changed_ = true;
  read_only_ = true;
  stream.SetPosition(end);
}

void TkuvRecordset::OpenReadOnly(TStream& stream) { OpenInPlace(stream, nullptr); }

void TkuvRecordset::OpenReadOnly(std::unique_ptr<TStream> stream) {
  TStream& source = *stream;
  OpenInPlace(source, std::move(stream));
}

}  // namespace kuv
