#include "server/common/remote/package_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/exception.h"
#include "server/common/remote/transport_errors.h"
#include "server/common/streams/copy_streams.h"

namespace kuv {

namespace {
constexpr int32_t kCompressedTransferBlock = 10230;
}

// The codec's work space: the piece being gathered and its encoded form.
struct TkuvPackageWriter::TCompressor {
  std::array<uint8_t, kCompressedPieceSize> piece;
  size_t fill = 0;
  std::array<uint8_t, kCompressedPieceSize + kBlockOutputSlack> block;
  TBlockHashTable table;
};

int32_t PackageSaveFlags(bool sendDefinitions, bool customSchema, bool shareFiles) {
  return (sendDefinitions || customSchema ? 5 : 0) + (shareFiles ? 8 : 0);
}

TkuvPackageWriter::TkuvPackageWriter(TkuvPackage& package) : package_(package) {}

TkuvPackageWriter::~TkuvPackageWriter() {
  if (locked_) package_.Unlock();
}

int64_t TkuvPackageWriter::Read(void*, int64_t) {
  throw Exception("Cant read from this stream (TkuvPackageWriter.Read)");
}

int64_t TkuvPackageWriter::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (!in_frame_) {
    package_.WriteRaw(buffer, count);
    return count;
  }
  auto* p = static_cast<const uint8_t*>(buffer);
  int64_t left = count;
  while (left > 0) {
    size_t n = std::min<size_t>(static_cast<size_t>(left), compressor_->piece.size() - compressor_->fill);
    std::memcpy(compressor_->piece.data() + compressor_->fill, p, n);
    compressor_->fill += n;
    p += n;
    left -= static_cast<int64_t>(n);
    if (compressor_->fill == compressor_->piece.size()) SendPiece();
  }
  return count;
}

void TkuvPackageWriter::SendPiece() {
  if (compressor_->fill == 0) return;
  size_t n = CompressBlock(std::span(compressor_->piece.data(), compressor_->fill), compressor_->block,
                           compressor_->table);
  compressor_->fill = 0;
  package_.WriteInt(static_cast<int32_t>(n));
  package_.WriteRaw(compressor_->block.data(), static_cast<int64_t>(n));
}

int32_t TkuvPackageWriter::TransferBlockSize() {
  return in_frame_ ? kCompressedTransferBlock : TkuvRemoteStream::TransferBlockSize();
}

void TkuvPackageWriter::BeginCompressedFrame() {
  if (!compressor_) compressor_ = std::make_unique<TCompressor>();
  compressor_->fill = 0;
  in_frame_ = true;
}

void TkuvPackageWriter::EndCompressedFrame() {
  in_frame_ = false;
  SendPiece();  // the last piece, written to the package straight
}

void TkuvPackageWriter::InCompressedFrame(const std::function<void()>& body) {
  BeginCompressedFrame();
  try {
    body();
  } catch (...) {
    in_frame_ = false;
    throw;
  }
  EndCompressedFrame();
}

void TkuvPackageWriter::WriteText(std::string_view text) {
  package_.WriteMarker(pmText);
  package_.WriteBlock(text);
}

void TkuvPackageWriter::WriteHeaderFrames(const TkuvCallHeader& header, std::string_view text) {
  package_.Lock();
  locked_ = true;
  try {
    package_.Trace("sending pack_dt_command_h");
    package_.WriteMarker(pmCommandHeader);
    package_.WriteInt(static_cast<int32_t>(TkuvCallHeader::kSize));
    package_.WriteRaw(header.Bytes().data(), TkuvCallHeader::kSize);
    package_.Trace("sending SendBufferWithMarker");
    package_.WriteMarker(pmCommandData);
    package_.WriteBlock(text);
    last_header_ = header;
  } catch (...) {
    EndCommand();
    throw;
  }
}

void TkuvPackageWriter::WriteCommand(const TkuvCallHeader& header, std::string_view text) {
  if (package_.State() == pkIdle) package_.Open();
  WriteHeaderFrames(header, text);
}

void TkuvPackageWriter::WriteResult(const TkuvCallHeader& header, std::string_view text) {
  WriteHeaderFrames(header, text);
}

void TkuvPackageWriter::EndCommand() {
  if (!locked_) return;
  locked_ = false;
  package_.Unlock();
}

void TkuvPackageWriter::WriteRecordset(const TRecordsetSaver& save) {
  if (!save) throw Exception("Recordset needed at TkuvPackageWriter.WriteCommandAsRecordset");
  if (!compress_) {
    package_.WriteMarker(pmRecordset);
    save(*this);
    return;
  }
  package_.WriteMarker(pmCompressedRecordset);
  InCompressedFrame([&] { save(*this); });
}

void TkuvPackageWriter::BeginFileSection() {
  if (sections_ == 0) {
    compress_ = false;
    package_.WriteRaw(SignatureBytes(psFileTransfer).data(), 4);
  }
  ++sections_;
}

void TkuvPackageWriter::EndFileSection() {
  if (sections_ == 0) return;
  if (--sections_ == 0) package_.Flush(kSectionFlushTimeout);
}

void TkuvPackageWriter::WriteFileRequest(std::span<const uint8_t, kFileRequestSize> record) {
  BeginFileSection();
  try {
    package_.WriteRaw(record.data(), static_cast<int64_t>(record.size()));
  } catch (...) {
    EndFileSection();
    throw;
  }
  EndFileSection();
}

void TkuvPackageWriter::WriteLocatorQuery(std::string_view text) {
  compress_ = false;
  package_.WriteRaw(SignatureBytes(psLocator).data(), 4);
  WriteText(text);
  package_.Flush(kSectionFlushTimeout);
}

void TkuvPackageWriter::WriteFileReply(int32_t value, TStream& source, int32_t size) {
  BeginFileReply(value, size);
  try {
    if (size > 0) CopyStreams(source, *this, size);
  } catch (...) {
    in_frame_ = false;
    throw;
  }
  EndFileReply();
}

void TkuvPackageWriter::BeginFileReply(int32_t value, int32_t size) {
  if (size < 0) throw Exception("Negative file size in a file reply");
  package_.WriteMarker(pmFileReply);
  BeginCompressedFrame();
  uint8_t head[8];
  PutInt32(head, value);
  PutInt32(head + 4, size);
  Write(head, sizeof head);
}

void TkuvPackageWriter::EndFileReply() { EndCompressedFrame(); }

}  // namespace kuv
