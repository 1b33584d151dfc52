#include "server/common/remote/package_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/exception.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/block_compression.h"
#include "server/common/remote/transport_errors.h"
#include "server/common/streams/copy_streams.h"

namespace kuv {

// One compressed piece as it came and as it decodes.
struct TkuvPackageReader::TDecoder {
  std::array<uint8_t, kMaxCompressedBlock> block;
  std::array<uint8_t, kCompressedPieceSize> decoded;
  size_t length = 0;
  size_t position = 0;
  size_t Waiting() const { return length - position; }
};

TkuvPackageReader::TkuvPackageReader(TkuvPackage& package) : package_(package) {}

TkuvPackageReader::~TkuvPackageReader() { EndCommand(); }

int64_t TkuvPackageReader::Write(const void*, int64_t) {
  throw Exception("Can't write to this stream (TkuvPackageWriter.Read)");
}

int64_t TkuvPackageReader::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t got = compressed_ ? ReadDecoded(static_cast<uint8_t*>(buffer), count) : (package_.ReadExact(buffer, count), count);
  if (copying_file_) ReportFileProgress(got);
  return got;
}

// Whole reads across pieces: a reader of the stream may ask for a value that
// a piece boundary cuts in two.
int64_t TkuvPackageReader::ReadDecoded(uint8_t* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    while (decoder_->Waiting() == 0) NextBlock();
    size_t n = std::min<size_t>(decoder_->Waiting(), static_cast<size_t>(count - done));
    std::memcpy(buffer + done, decoder_->decoded.data() + decoder_->position, n);
    decoder_->position += n;
    done += static_cast<int64_t>(n);
  }
  return done;
}

void TkuvPackageReader::NextBlock() {
  int32_t length = package_.ReadInt();
  if (length < 0 || length > kMaxCompressedBlock) RaiseProtocolError();
  package_.ReadExact(decoder_->block.data(), length);
  decoder_->position = 0;
  decoder_->length = 0;
  try {
    decoder_->length = DecompressBlock(std::span(decoder_->block.data(), static_cast<size_t>(length)), decoder_->decoded);
  } catch (const Exception&) {
    RaiseProtocolError();  // a corrupt piece
  }
}

void TkuvPackageReader::InCompressedFrame(const std::function<void()>& body) {
  if (!decoder_) decoder_ = std::make_unique<TDecoder>();
  decoder_->length = decoder_->position = 0;
  compressed_ = true;
  try {
    body();
  } catch (...) {
    compressed_ = false;
    throw;
  }
  compressed_ = false;
  // Decoded bytes left over mean the frame and its reader disagree: what
  // follows could not be found.
  if (decoder_->Waiting() != 0) RaiseProtocolError();
}

std::string TkuvPackageReader::ReadText() {
  package_.ExpectMarker(pmText);
  return package_.ReadBlock();
}

bool TkuvPackageReader::HasCommand() {
  int32_t marker = package_.ReadInt();
  if (marker == pmCommandHeader) return true;
  if (marker == pmEndRequest || marker == pmEndAnswer) return false;
  RaiseProtocolError();
}

void TkuvPackageReader::ReadCommand(TkuvCallHeader& header, std::string& text) {
  package_.Lock();
  in_command_ = true;
  saved_progress_ = package_.OnProgress();
  package_.SetOnProgress([this](TkuvPackageReader*, int32_t percent, bool& cancel) {
    if (on_progress_) on_progress_(this, percent, cancel);
  });
  try {
    package_.ExpectValue(static_cast<int32_t>(TkuvCallHeader::kSize));
    package_.ReadExact(header.Bytes().data(), TkuvCallHeader::kSize);
    package_.ExpectMarker(pmCommandData);
    text = package_.ReadBlock();
    last_header_ = header;
  } catch (...) {
    EndCommand();
    throw;
  }
}

void TkuvPackageReader::EndCommand() {
  if (!in_command_) return;
  in_command_ = false;
  package_.SetOnProgress(std::move(saved_progress_));
  saved_progress_ = nullptr;
  package_.Unlock();
}

void TkuvPackageReader::ReadRecordset(const TRecordsetLoader& load) { ReadRecordsetFrame(package_.ReadInt(), load); }

void TkuvPackageReader::ReadRecordsetFrame(int32_t marker, const TRecordsetLoader& load) {
  if (marker != pmRecordset && marker != pmCompressedRecordset) RaiseProtocolError();
  if (!load) throw Exception("Recordset needed at TkuvPackageReader.ReadCommandAsRecordset");
  if (marker == pmRecordset)
    load(*this);
  else
    InCompressedFrame([&] { load(*this); });
}

void TkuvPackageReader::LoadRecordset(TkuvRecordset& recordset) {
  // A process without an interface registry (a plain client) knows no
  // interface: the attempt would only raise and unwind, on every answer.
  if (recordset.DefinitionName().empty() && InterfaceDefsSource()) {
    try {
      recordset.SetDefinitionName(last_header_.MethodName());
    } catch (const Exception&) {
      // No interface library here describes the method (the host's own
      // login, say): the rows come with their definitions, or fail to load.
    }
  }
  // The recordset outlives this reader: its own event comes back afterwards.
  struct TRestore {
    TkuvRecordset& recordset;
    TkuvRecordset::TProgressEvent previous;
    ~TRestore() { recordset.SetOnProgress(std::move(previous)); }
  } restore{recordset, recordset.OnProgress()};
  recordset.SetOnProgress([this](TkuvRecordset&, int32_t percent, bool& cancel) {
    if (on_progress_) on_progress_(this, percent, cancel);
  });
  // A peer never names files of this machine: shared files are refused.
  recordset.LoadFromStream(*this, true, TkuvRecordset::TStreamOrigin::Outside);
}

int32_t TkuvPackageReader::ReadDecodedInt() {
  uint8_t b[4];
  ReadDecoded(b, 4);
  return GetInt32(b);
}

TFileReply TkuvPackageReader::ReadFile(TStream& destination) {
  int32_t marker = package_.ReadInt();
  if (marker == pmText) throw ERemoteFileError(package_.ReadBlock());
  if (marker != pmFileReply) RaiseProtocolError();
  TFileReply reply;
  InCompressedFrame([&] {
    reply.Value = ReadDecodedInt();
    reply.Size = ReadDecodedInt();
    if (reply.Size < 0) RaiseProtocolError();
    counted_ = destination.GetSize();
    expected_size_ = counted_ + reply.Size;
    bool cancel = false;
    if (on_progress_) on_progress_(this, 0, cancel);
    copying_file_ = true;
    try {
      if (reply.Size > 0) CopyStreams(*this, destination, reply.Size);
    } catch (...) {
      copying_file_ = false;
      throw;
    }
    copying_file_ = false;
    if (on_progress_) on_progress_(this, 100, cancel);
  });
  return reply;
}

void TkuvPackageReader::ReportFileProgress(int64_t got) {
  counted_ += got;
  if (!on_progress_ || expected_size_ <= 0) return;
  bool cancel = false;
  on_progress_(this, static_cast<int32_t>(std::lround(static_cast<double>(counted_) * 100.0 / expected_size_)), cancel);
}

}  // namespace kuv
