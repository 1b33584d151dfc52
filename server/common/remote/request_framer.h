#pragma once
// TRequestFramer: follows the bytes of one request from a client as they
// arrive, without waiting for any, and tells when the request is whole, so
// that a server needs no thread per connection while requests arrive. What
// it follows (package_format.h):
//
//   "KUV1" then -1 (aborted), or 1002 132 <header> 1003 <context block>
//          then -1, 1004, or a recordset frame (1001 recordset stream, or
//          1006 compressed pieces of one) and -1 or 1004
//   "KVLS" 1000 <query block>
//   "KVFT" one file request record, or a batch: records of command 4 up to
//          the one of command 5 (any other command ends it too, as does
//          the item past the most a batch may hold: the server refuses it)
//
// After an answer the client's receipt ("RECVOK") comes before its next
// request (ExpectReceipt).
//
// Any other signature or marker is the protocol error. The context and the
// parameters' recordset stream (decoded when it came compressed) are kept in
// memory up to a small window and in a temporary file beyond it. Their
// sizes are checked against the limit as the lengths arrive, before their
// bytes: a request beyond it is followed to its end and nothing of it kept.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/stream.h"
#include "server/common/remote/call_header.h"
#include "server/common/remote/package_format.h"
#include "server/common/remote/recordset_framing.h"

namespace kuv {

struct TRequestLimits {
  // Context and parameter bytes of one call.
  int64_t MaxRequestBytes = 256LL << 20;
  // The longest locator query.
  int32_t MaxTextLength = 64 << 20;
};

struct TFramedRequest {
  TPackageSignature Signature = psNone;  // psRequest, psLocator or psFileTransfer
  bool Aborted = false;                  // the client sent -1 in place of the rest
  TkuvCallHeader Header;
  // The context's bytes, then the parameters' recordset stream; positioned at 0.
  std::unique_ptr<TStream> Body;
  int64_t ContextSize = 0;
  bool HasParameters = false;
  // Context and parameter bytes, as far as their lengths announced them.
  int64_t Size = 0;
  // Beyond the limit: Body is empty.
  bool TooLarge = false;
  std::string Text;  // the locator query, or the file request records
};

class TRequestFramer {
 public:
  explicit TRequestFramer(TRequestLimits limits);
  ~TRequestFramer();
  TRequestFramer(const TRequestFramer&) = delete;
  TRequestFramer& operator=(const TRequestFramer&) = delete;

  // Takes the bytes that belong to the request and answers how many (fewer
  // than given once it is whole). Raises the protocol error (EPackageError).
  size_t Feed(std::span<const uint8_t> bytes);
  bool Done() const { return step_ == fsDone; }
  // Once done: the client dropped its request (-1 in place of the rest).
  bool Aborted() const { return request_.Aborted; }
  // Whether any byte of the request has come (the receipt is none).
  bool Started() const { return received_ > 0; }
  // The receipt of an answer comes first; only before the request starts.
  void ExpectReceipt();
  bool ReceiptDue() const { return step_ == fsReceipt; }
  // The whole request; the framer starts over for the next one.
  TFramedRequest Take();

 private:
  enum TStep : uint8_t {
    fsSignature,
    fsCallMarker,
    fsHeaderLength,
    fsHeader,
    fsDataMarker,
    fsContextLength,
    fsContext,
    fsParametersMarker,
    fsRecordset,
    fsPieceLength,
    fsPiece,
    fsEndMarker,
    fsTextMarker,
    fsTextLength,
    fsText,
    fsReceipt,
    fsFileRequest,
    fsDone,
  };
  struct TDecoder;

  // One step: a fixed field, or a piece of a body.
  size_t Step(std::span<const uint8_t> bytes);
  void Expect(TStep step, size_t width);
  void Body(TStep step, int64_t length);
  void FieldDone();
  int32_t FieldInt() const { return GetInt32(field_); }
  void BodyBytes(std::span<const uint8_t> bytes);
  size_t RecordsetBytes(std::span<const uint8_t> bytes);
  void PieceDone();
  // Counts announced bytes against the limit; beyond it nothing more is kept.
  void Announce(int64_t size);
  void Keep(std::span<const uint8_t> bytes);
  void Finish(bool aborted);
  void FileRequestDone();

  const TRequestLimits limits_;
  TStep step_ = fsSignature;
  uint8_t field_[std::max(TkuvCallHeader::kSize, kFileRequestSize)] = {};
  size_t field_width_ = 4;
  size_t field_have_ = 0;
  int64_t body_left_ = 0;
  int64_t received_ = 0;
  TFramedRequest request_;
  bool spooled_ = false;  // the body went from memory to a temporary file
  std::unique_ptr<TRecordsetFraming> recordset_;
  std::unique_ptr<TDecoder> decoder_;
};

}  // namespace kuv
