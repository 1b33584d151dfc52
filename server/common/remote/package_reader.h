#pragma once
// TkuvPackageReader: the read-only stream that consumes the frames of a
// package conversation (layout in package_format.h). Compressed content
// (recordset frames 1006, file replies 1008) is always decoded piece by
// piece as it is read; every length from the peer is checked before
// anything is allocated for it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/stream.h"
#include "server/common/remote/call_header.h"
#include "server/common/remote/package.h"
#include "server/common/streams/remote_stream.h"

namespace kuv {

class TkuvPackageReader;
class TkuvRecordset;

// Reads a recordset stream (its byte format belongs to the recordset) from
// the reader, exactly to its end.
using TRecordsetLoader = std::function<void(TkuvPackageReader& reader)>;

// What a file reply carries besides its bytes.
struct TFileReply {
  int32_t Value = 0;
  int32_t Size = 0;
};

class TkuvPackageReader : public TkuvRemoteStream {
 public:
  explicit TkuvPackageReader(TkuvPackage& package);
  // Ends a command left open (progress chain and lock given back).
  ~TkuvPackageReader() override;

  TkuvPackage& Package() const { return package_; }
  const TkuvCallHeader& LastHeader() const { return last_header_; }
  const TPackageProgressEvent& OnProgress() const { return on_progress_; }
  void SetOnProgress(TPackageProgressEvent event) { on_progress_ = std::move(event); }

  // Inside compressed content: decoded bytes; elsewhere exactly count bytes
  // from the link.
  int64_t Read(void* buffer, int64_t count) override;
  // Raises "Can't write to this stream (TkuvPackageWriter.Read)".
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
  void SetSize(int64_t) override {}

  // Marker 1000 and its block.
  std::string ReadText();
  // The next marker: 1002 true, 1004 or 1005 false, anything else the protocol error.
  bool HasCommand();
  // After HasCommand: the header and its text. The package stays locked and
  // its progress goes to this reader until EndCommand.
  void ReadCommand(TkuvCallHeader& header, std::string& text);
  void EndCommand();
  // Marker 1001 or 1006, then load reads the recordset stream.
  void ReadRecordset(const TRecordsetLoader& load);
  // The same after the caller has read the marker itself (a server that
  // also accepts the end of the request there).
  void ReadRecordsetFrame(int32_t marker, const TRecordsetLoader& load);
  // Loads recordset, with its definitions, from the frame being read; one
  // without a definition name takes the last header's method name. While
  // it loads, its progress is this reader's: OnProgress, with this reader
  // as the sender, follows the rows as they arrive.
  void LoadRecordset(TkuvRecordset& recordset);
  // A file reply into destination (appended at its position). A text frame
  // instead is the server's refusal, raised as ERemoteFileError.
  TFileReply ReadFile(TStream& destination);

 private:
  struct TDecoder;
  // Runs body over a compressed frame; all its decoded bytes must be used.
  void InCompressedFrame(const std::function<void()>& body);
  void NextBlock();
  int64_t ReadDecoded(uint8_t* buffer, int64_t count);
  int32_t ReadDecodedInt();
  void ReportFileProgress(int64_t got);

  TkuvPackage& package_;
  TkuvCallHeader last_header_;
  bool compressed_ = false;
  bool in_command_ = false;
  std::unique_ptr<TDecoder> decoder_;
  TPackageProgressEvent on_progress_;
  TPackageProgressEvent saved_progress_;
  bool copying_file_ = false;
  int64_t expected_size_ = 0;
  int64_t counted_ = 0;
};

}  // namespace kuv
