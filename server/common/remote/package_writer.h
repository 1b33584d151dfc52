#pragma once
// TkuvPackageWriter: the write-only stream that produces the frames of a
// package conversation (layout in package_format.h). Inside a compressed
// recordset frame the bytes written are gathered into pieces of 10240 bytes,
// each sent compressed with its length; elsewhere they go out as they are.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/stream.h"
#include "server/common/remote/block_compression.h"
#include "server/common/remote/call_header.h"
#include "server/common/remote/package.h"
#include "server/common/streams/remote_stream.h"

namespace kuv {

// Writes a recordset stream (its byte format belongs to the recordset) into the stream given.
using TRecordsetSaver = std::function<void(TStream& stream)>;

// The save flags of a recordset sent in a package: the definitions chunk
// with compact records (5) when definitions are sent or the schema is
// custom, plus shared files (8).
int32_t PackageSaveFlags(bool sendDefinitions, bool customSchema, bool shareFiles);

class TkuvPackageWriter : public TkuvRemoteStream {
 public:
  static constexpr int32_t kSectionFlushTimeout = 15000;

  explicit TkuvPackageWriter(TkuvPackage& package);
  // Gives the package back its lock when a command was left open.
  ~TkuvPackageWriter() override;

  TkuvPackage& Package() const { return package_; }
  // Compress recordset frames (set by the owner).
  bool Compress() const { return compress_; }
  void SetCompress(bool on) { compress_ = on; }
  const TkuvCallHeader& LastHeader() const { return last_header_; }

  // Raises "Cant read from this stream (TkuvPackageWriter.Read)".
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
  void SetSize(int64_t) override {}
  int32_t TransferBlockSize() override;

  // Marker 1000 and the text as a block.
  void WriteText(std::string_view text);
  // Opens the request when the package is idle, then the header and its
  // text; the package stays locked until EndCommand.
  void WriteCommand(const TkuvCallHeader& header, std::string_view text);
  void EndCommand();
  // Marker 1006 (Compress) or 1001, then what save writes.
  void WriteRecordset(const TRecordsetSaver& save);

  // "KVFT" once for a nest of sections; the outermost end flushes.
  void BeginFileSection();
  void EndFileSection();
  void WriteFileRequest(std::span<const uint8_t, kFileRequestSize> record);
  // "KVLS", the query as a text, flushed.
  void WriteLocatorQuery(std::string_view text);

  // --- the server's side -------------------------------------------------
  // A result item's header and text (the answer's "KUV1" is sent first with
  // SendSignature); locks the package until EndCommand like WriteCommand.
  void WriteResult(const TkuvCallHeader& header, std::string_view text);
  void WriteEndAnswer() { package_.WriteMarker(pmEndAnswer); }
  // Marker 1008 and, compressed: value, size, then size bytes of source.
  void WriteFileReply(int32_t value, TStream& source, int32_t size);
  // The same in parts, for a reply sent as the client takes it: the head,
  // then size bytes through Write, then EndFileReply.
  void BeginFileReply(int32_t value, int32_t size);
  void EndFileReply();
  // A refused file request: its reason as a text frame.
  void WriteFileRefusal(std::string_view text) { WriteText(text); }

 private:
  struct TCompressor;
  void WriteHeaderFrames(const TkuvCallHeader& header, std::string_view text);
  // Runs body inside a compressed frame and sends the last piece.
  void InCompressedFrame(const std::function<void()>& body);
  void BeginCompressedFrame();
  void EndCompressedFrame();
  void SendPiece();

  TkuvPackage& package_;
  bool compress_ = false;
  bool in_frame_ = false;
  bool locked_ = false;
  int32_t sections_ = 0;
  TkuvCallHeader last_header_;
  std::unique_ptr<TCompressor> compressor_;
};

}  // namespace kuv
