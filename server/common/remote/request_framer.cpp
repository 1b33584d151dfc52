#include "server/common/remote/request_framer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "server/common/remote/block_compression.h"
#include "server/common/remote/transport_errors.h"
#include "server/common/streams/buffered_temp_stream.h"

namespace kuv {

namespace {
// The part of a kept request held in memory; the rest goes to a file.
constexpr int32_t kSpoolWindow = 65536;

}  // namespace

// One compressed piece as it arrives, and decoded.
struct TRequestFramer::TDecoder {
  std::array<uint8_t, kMaxCompressedBlock> piece;
  size_t have = 0;
  std::array<uint8_t, kCompressedPieceSize> decoded;
};

TRequestFramer::TRequestFramer(TRequestLimits limits) : limits_(limits) {}
TRequestFramer::~TRequestFramer() = default;

size_t TRequestFramer::Feed(std::span<const uint8_t> bytes) {
  size_t used = 0;
  while (!Done() && used < bytes.size()) {
    const bool receipt = ReceiptDue();
    size_t n = Step(bytes.subspan(used));
    used += n;
    if (!receipt) received_ += static_cast<int64_t>(n);
  }
  return used;
}

TFramedRequest TRequestFramer::Take() {
  TFramedRequest whole = std::move(request_);
  request_ = TFramedRequest();
  recordset_.reset();
  received_ = 0;
  Expect(fsSignature, 4);
  return whole;
}

void TRequestFramer::ExpectReceipt() { Expect(fsReceipt, kReceipt.size()); }

size_t TRequestFramer::Step(std::span<const uint8_t> bytes) {
  if (step_ == fsRecordset) {
    size_t n = RecordsetBytes(bytes);
    if (recordset_->Done()) Expect(fsEndMarker, 4);
    return n;
  }
  if (body_left_ > 0) {
    size_t n = static_cast<size_t>(std::min<int64_t>(body_left_, static_cast<int64_t>(bytes.size())));
    body_left_ -= static_cast<int64_t>(n);
    BodyBytes(bytes.first(n));
    return n;
  }
  size_t n = std::min(bytes.size(), field_width_ - field_have_);
  std::memcpy(field_ + field_have_, bytes.data(), n);
  field_have_ += n;
  if (field_have_ == field_width_) FieldDone();
  return n;
}

void TRequestFramer::Expect(TStep step, size_t width) {
  step_ = step;
  field_width_ = width;
  field_have_ = 0;
}

void TRequestFramer::Body(TStep step, int64_t length) {
  step_ = step;
  body_left_ = length;
}

void TRequestFramer::FieldDone() {
  switch (step_) {
    case fsSignature:
      request_.Signature = SignatureOf(std::string_view(reinterpret_cast<const char*>(field_), 4));
      if (request_.Signature == psRequest) return Expect(fsCallMarker, 4);
      if (request_.Signature == psLocator) return Expect(fsTextMarker, 4);
      if (request_.Signature == psFileTransfer) return Expect(fsFileRequest, kFileRequestSize);
      break;
    case fsReceipt:
      if (std::string_view(reinterpret_cast<const char*>(field_), kReceipt.size()) == kReceipt)
        return Expect(fsSignature, 4);
      break;
    case fsFileRequest: return FileRequestDone();
    case fsCallMarker:
      if (FieldInt() == pmAbort) return Finish(true);
      if (FieldInt() == pmCommandHeader) return Expect(fsHeaderLength, 4);
      break;
    case fsHeaderLength:
      if (FieldInt() == static_cast<int32_t>(TkuvCallHeader::kSize)) return Expect(fsHeader, TkuvCallHeader::kSize);
      break;
    case fsHeader:
      std::memcpy(request_.Header.Bytes().data(), field_, TkuvCallHeader::kSize);
      return Expect(fsDataMarker, 4);
    case fsDataMarker:
      if (FieldInt() == pmCommandData) return Expect(fsContextLength, 4);
      break;
    case fsContextLength:
      if (FieldInt() < 0) break;
      request_.ContextSize = FieldInt();
      Announce(request_.ContextSize);
      if (request_.ContextSize > 0) return Body(fsContext, request_.ContextSize);
      return Expect(fsParametersMarker, 4);
    case fsParametersMarker:
      if (FieldInt() == pmAbort) return Finish(true);
      if (FieldInt() == pmEndRequest) return Finish(false);
      if (FieldInt() != pmRecordset && FieldInt() != pmCompressedRecordset) break;
      request_.HasParameters = true;
      recordset_ = std::make_unique<TRecordsetFraming>();
      if (FieldInt() == pmRecordset) return Expect(fsRecordset, 0);
      if (!decoder_) decoder_ = std::make_unique<TDecoder>();
      return Expect(fsPieceLength, 4);
    case fsPieceLength:
      if (FieldInt() < 0 || FieldInt() > kMaxCompressedBlock) break;
      decoder_->have = 0;
      if (FieldInt() == 0) return Expect(fsPieceLength, 4);  // a piece of nothing
      return Body(fsPiece, FieldInt());
    case fsEndMarker:
      if (FieldInt() == pmAbort) return Finish(true);
      if (FieldInt() == pmEndRequest) return Finish(false);
      break;
    case fsTextMarker:
      if (FieldInt() == pmText) return Expect(fsTextLength, 4);
      break;
    case fsTextLength:
      if (FieldInt() < 0 || FieldInt() > limits_.MaxTextLength) break;
      if (FieldInt() == 0) return Finish(false);
      return Body(fsText, FieldInt());
    default: break;
  }
  RaiseProtocolError();
}

void TRequestFramer::FileRequestDone() {
  request_.Text.append(reinterpret_cast<const char*>(field_), kFileRequestSize);
  const bool item = FieldInt() == fcBatchItem;
  const size_t records = request_.Text.size() / kFileRequestSize;
  // A batch's items go on; the item past the most is kept for the server to refuse.
  if (item && records <= static_cast<size_t>(kMaxFileBatch)) return Expect(fsFileRequest, kFileRequestSize);
  Finish(false);
}

void TRequestFramer::BodyBytes(std::span<const uint8_t> bytes) {
  switch (step_) {
    case fsContext:
      Keep(bytes);
      if (body_left_ == 0) Expect(fsParametersMarker, 4);
      return;
    case fsText:
      request_.Text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (body_left_ == 0) Finish(false);
      return;
    default:  // fsPiece
      std::memcpy(decoder_->piece.data() + decoder_->have, bytes.data(), bytes.size());
      decoder_->have += bytes.size();
      if (body_left_ == 0) PieceDone();
  }
}

void TRequestFramer::PieceDone() {
  size_t length = 0;
  try {
    length = DecompressBlock(std::span(decoder_->piece.data(), decoder_->have), decoder_->decoded);
  } catch (const Exception&) {
    RaiseProtocolError();  // a corrupt piece
  }
  std::span<const uint8_t> decoded(decoder_->decoded.data(), length);
  for (size_t used = 0; used < decoded.size();) {
    // Decoded bytes beyond the recordset's end: what follows could not be found.
    if (recordset_->Done()) RaiseProtocolError();
    used += RecordsetBytes(decoded.subspan(used));
  }
  if (recordset_->Done()) return Expect(fsEndMarker, 4);
  Expect(fsPieceLength, 4);
}

size_t TRequestFramer::RecordsetBytes(std::span<const uint8_t> bytes) {
  size_t n = recordset_->Step(bytes);
  Announce(request_.ContextSize + recordset_->Declared());
  Keep(bytes.first(n));
  return n;
}

void TRequestFramer::Announce(int64_t size) {
  request_.Size = size;
  if (request_.TooLarge || size <= limits_.MaxRequestBytes) return;
  request_.TooLarge = true;
  request_.Body.reset();
}

void TRequestFramer::Keep(std::span<const uint8_t> bytes) {
  if (request_.TooLarge || bytes.empty()) return;
  // A request is kept in memory up to the window, and spooled beyond it: a
  // small one costs no window of its own.
  if (!request_.Body) {
    request_.Body = std::make_unique<TMemoryStream>();
    spooled_ = false;
  }
  if (!spooled_ && request_.Body->GetSize() + static_cast<int64_t>(bytes.size()) > kSpoolWindow) {
    auto spool = std::make_unique<TkuvBufferedTempStream>(kSpoolWindow);
    spool->WriteBuffer(static_cast<TMemoryStream&>(*request_.Body).Memory(), request_.Body->GetSize());
    request_.Body = std::move(spool);
    spooled_ = true;
  }
  request_.Body->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TRequestFramer::Finish(bool aborted) {
  request_.Aborted = aborted;
  if (request_.Body) request_.Body->SetPosition(0);
  step_ = fsDone;
}

}  // namespace kuv
