/*
 * Carries the package protocol over a stream, buffered in both directions. Outgoing bytes gather
 * in a pooled buffer and leave when it fills, on Flush, or before a receive, so that the peer has
 * the whole question before its answer is awaited. A request runs from Open through its content to
 * EndRequest, which waits for the receipt; TryReceiveSignature then tells what the peer sends
 * next. A transfer that breaks or stalls resets the link, because the two sides may no longer
 * agree where the next frame begins.
 */
#include "server/common/remote/package.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

#include "platform/os/threads.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {

// Pieces in which a block from the peer is taken in.
constexpr int64_t kBlockPiece = 65536;

// The holder does not delete the manager but asks it to free itself when idle, since a package may
// still have one of its buffers when the process's statics are destroyed.
struct TPackageBuffers {
  TBufferManager* manager = new TBufferManager(kPackageBufferSize, TBufferManager::kDefaultMaxFree,
                                               {"KUVPACKAGE.USEDBUFFERS", "KUVPACKAGE.TOTALBUFFERS"});
  ~TPackageBuffers() { manager->FreeWhenIdle(); }
};

[[noreturn]] void RaiseNoConnection() { throw ENoConnectionError(std::string(kNoConnectionText)); }

}  // namespace

TBufferManager& PackageBufferManager() {
  static TPackageBuffers holder;
  return *holder.manager;
}

// conn may be null for a plain stream; locking, tracing, time-outs and link resets then do
// nothing. The send buffer is borrowed for the package's whole life.
TkuvPackage::TkuvPackage(TStream& connection, TCustomConn* conn)
    : conn_(conn), connection_(connection), buffer_(PackageBufferManager().Acquire()) {
  if (conn_) conn_->SetConnTimeout(timeout_);
}

TkuvPackage::~TkuvPackage() {
  // Bytes still waiting in the buffer are not sent here; whoever writes must flush before the
  // package goes.
  PackageBufferManager().Release(buffer_);
  // Bytes read ahead and never used belong to a conversation nobody will
  // finish: the link is dropped rather than handed on out of step.
  if (conn_ && in_pos_ < in_len_) {
    // An exception must not leave a destructor, so a failed reconnect is passed over.
    try {
      conn_->Reconnect(5000);
    } catch (const std::exception&) {
    }
  }
}

// May give fewer bytes than asked: with 10 read ahead and 100 wanted it returns 10, and the caller
// comes back for the rest. Zero and the connection's codes are passed on unchanged.
int64_t TkuvPackage::ReadSome(void* bytes, int64_t count) {
  if (in_pos_ == in_len_) {
    // Large reads, and reads from a plain stream (whose position its owner
    // may go on from), take nothing ahead.
    if (!conn_ || count >= kInputBufferSize) return connection_.Read(bytes, count);
    if (!input_) input_ = std::make_unique_for_overwrite<uint8_t[]>(kInputBufferSize);
    int64_t got = connection_.Read(input_.get(), kInputBufferSize);
    // Position and length stay equal here, which still means that nothing is read ahead.
    if (got <= 0) return got;
    in_pos_ = 0;
    in_len_ = static_cast<int32_t>(got);
  }
  int32_t n = static_cast<int32_t>(std::min<int64_t>(count, in_len_ - in_pos_));
  std::memcpy(bytes, input_.get() + in_pos_, static_cast<size_t>(n));
  in_pos_ += n;
  return n;
}

std::string TkuvPackage::TakeReadAhead() {
  if (in_pos_ == in_len_) return {};
  std::string rest(reinterpret_cast<const char*>(input_.get()) + in_pos_, static_cast<size_t>(in_len_ - in_pos_));
  // Marks the bytes as used, so the destructor does not take them for an unfinished conversation
  // and drop the link.
  in_pos_ = in_len_ = 0;
  return rest;
}

// --- conversation steps -----------------------------------------------------

void TkuvPackage::Open() {
  TPackageLock hold(*this);
  try {
    // A request begun and not ended is aborted first; otherwise the peer would read the new
    // signature as part of the old request's content.
    if (state_ == pkRequestBegun) {
      Trace("!ABORT SEND!");
      Abort();
    }
    Trace("sending signature");
    WriteRaw(SignatureBytes(psRequest).data(), 4);
    Trace("sent signature OK");
    Trace("testing send");
    // The signature usually still sits in the buffer, so an empty write asks the connection
    // whether the link is alive before the caller builds a whole request.
    if (conn_ && conn_->Write(nullptr, 0) == kConnBroken) {
      Trace("testing send error");
      ResetLink();
      RaiseNoConnection();
    }
  } catch (const std::exception&) {
    // Whatever went wrong, the caller sees one kind of error, and the state keeps a later Abort or
    // EndRequest from sending anything.
    state_ = pkAborted;
    RaiseNoConnection();
  }
  Trace("sent begin OK");
  state_ = pkRequestBegun;
}

void TkuvPackage::Abort() {
  TPackageLock hold(*this);
  if (state_ != pkRequestBegun) return;
  WriteMarker(pmAbort);
  Flush();
  state_ = pkAborted;
}

void TkuvPackage::EndRequest(int32_t timeoutMs) {
  TPackageLock hold(*this);
  if (state_ != pkRequestBegun) return;
  Trace("sending pack_dt_eof");
  WriteMarker(pmEndRequest);
  Flush(timeoutMs);
  Trace("sent pack_dt_eof");
  // Set before the wait for the receipt: if that fails, the request is already over and a later
  // Abort writes nothing to the new link.
  state_ = pkIdle;
  ExpectReceipt(timeoutMs);
}

void TkuvPackage::ExpectReceipt(int32_t timeoutMs) {
  TPackageLock hold(*this);
  Trace("recv ACK");
  char bytes[kReceipt.size()];
  // Silence and wrong bytes both end as EPackageError; a broken link has already raised
  // ENoConnectionError inside ReceiveAll.
  if (!ReceiveAll(bytes, sizeof bytes, timeoutMs) || std::string_view(bytes, sizeof bytes) != kReceipt) {
    Trace("recv ACK !ERROR!");
    ResetLink();
    throw EPackageError(std::string(kNoReceiptText));
  }
  Trace("recv ACK OK");
}

TPackageSignature TkuvPackage::ReceiveSignature(int32_t timeoutMs) {
  TPackageSignature signature = psNone;
  return TryReceiveSignature(timeoutMs, signature) ? signature : psNone;
}

// False means that nothing came in time and the caller may ask again; a broken link is reported as
// true with psBroken, not as an exception.
bool TkuvPackage::TryReceiveSignature(int32_t timeoutMs, TPackageSignature& signature) {
  TPackageLock hold(*this);
  if (fill_ > 0) Flush(timeoutMs);
  Trace("recv signature");
  char bytes[4];
  int64_t got;
  {
    // Without a time-out of its own the call waits the default time; neither the package's
    // transfer time-out nor its deadline shortens this read.
    TConnTimeoutScope wait(conn_, timeoutMs > 0 ? timeoutMs : kDefaultTransferTimeout);
    got = ReadSome(bytes, sizeof bytes);
  }
  signature = got == kConnBroken ? psBroken : psNone;
  if (got == kConnBroken) return true;
  if (got <= 0) return false;
  // A signature split by the network is read whole, so the frames after it
  // are not taken for a signature's tail.
  if (got < 4 && !ReceiveAll(bytes + got, 4 - got, 0)) {
    // Say 2 of the 4 bytes came: they are used up, and another try would start in the middle of
    // the signature.
    ResetLink();
    signature = psBroken;
    return true;
  }
  signature = SignatureOf(std::string_view(bytes, 4));
  char line[32] = "recv signature OK - ";
  const size_t lead = std::strlen(line);
  // The lead takes 20 of the 32 characters; the 12 left are enough for any int, which needs at
  // most 11.
  Trace(std::string_view(line, std::to_chars(line + lead, std::end(line), static_cast<int>(signature)).ptr - line));
  return true;
}

void TkuvPackage::SendKeepAlive() {
  // Steps hold the lock from first byte to flush, so a marker cannot land inside a frame that
  // another thread sends under the same lock.
  TPackageLock hold(*this);
  WriteMarker(pmKeepAlive);
  Flush();
}

void TkuvPackage::SendReceipt() {
  TPackageLock hold(*this);
  Trace("sending RECVOK");
  WriteRaw(kReceipt.data(), static_cast<int64_t>(kReceipt.size()));
  Flush();
  Trace("sent RECVOK");
}

TPackageNotification TkuvPackage::ReadNotification() {
  TPackageLock hold(*this);
  TPackageNotification n;
  // The signature has been taken by TryReceiveSignature already. Text, value and flag follow in
  // the order in which SendNotification writes them.
  ExpectMarker(pmText);
  n.Text = ReadBlock();
  n.Value = ReadInt();
  n.Flag = ReadByte();
  return n;
}

void TkuvPackage::SendSignature(TPackageSignature signature) {
  std::string_view bytes = SignatureBytes(signature);
  if (bytes.empty()) throw Exception("Signature " + std::to_string(signature) + " is never sent");
  TPackageLock hold(*this);
  WriteRaw(bytes.data(), static_cast<int64_t>(bytes.size()));
  Flush();
}

void TkuvPackage::SendNotification(const TPackageNotification& notification) {
  TPackageLock hold(*this);
  WriteRaw(SignatureBytes(psNotification).data(), 4);
  WriteMarker(pmText);
  WriteBlock(notification.Text);
  WriteInt(notification.Value);
  WriteRaw(&notification.Flag, 1);
  Flush();
}

// --- transfers --------------------------------------------------------------

void TkuvPackage::WriteRaw(const void* bytes, int64_t count, int32_t timeoutMs) {
  auto* p = static_cast<const uint8_t*>(bytes);
  const int64_t size = buffer_.Size;
  while (count > 0) {
    // A write that would fill the buffer by itself goes straight out.
    if (fill_ == 0 && count >= size - 1) {
      SendAll(p, count, timeoutMs);
      return;
    }
    // With a buffer of 100 holding 60, a write of 50 copies 40, sends the full buffer and leaves
    // the last 10 waiting.
    int64_t n = std::min(count, size - fill_);
    std::memcpy(buffer_.Memory + fill_, p, static_cast<size_t>(n));
    fill_ += static_cast<int32_t>(n);
    p += n;
    count -= n;
    if (fill_ >= size - 1) SendBuffer(timeoutMs);
  }
}

void TkuvPackage::SendBuffer(int32_t timeoutMs) {
  int32_t n = fill_;
  fill_ = 0;  // a failed send leaves nothing half-sent to be sent again
  SendAll(buffer_.Memory, n, timeoutMs);
}

void TkuvPackage::Flush(int32_t timeoutMs) {
  if (fill_ > 0) SendBuffer(timeoutMs);
  // Also done when nothing waits here, as the connection may hold bytes from earlier sends.
  if (conn_) conn_->Flush();
}

bool TkuvPackage::PastDeadline() const { return deadline_ != 0 && GetTickCount64() >= deadline_; }

// The smaller of time-out and time left to the deadline: 5000 with 200 left gives 200. The
// transfer time-out must be positive, since clamp needs an upper bound of at least 1.
int32_t TkuvPackage::OrDefault(int32_t timeoutMs) const {
  const int32_t timeout = timeoutMs > 0 ? timeoutMs : transfer_timeout_;
  if (deadline_ == 0) return timeout;
  const uint64_t now = GetTickCount64();
  const uint64_t left = deadline_ > now ? deadline_ - now : 0;
  // At least 1 ms: a connection's time-out of 0 would mean none.
  return static_cast<int32_t>(std::clamp<uint64_t>(left, 1, static_cast<uint64_t>(timeout)));
}

void TkuvPackage::SendAll(const void* bytes, int64_t count, int32_t timeoutMs) {
  if (PastDeadline()) {
    ResetLink();
    throw EPackageError(std::string(kTransferErrorText));
  }
  const int32_t timeout = OrDefault(timeoutMs);
  TConnTimeoutScope wait(conn_, timeout);
  auto* p = static_cast<const uint8_t*>(bytes);
  const uint64_t start = GetTickCount64();
  while (count > 0) {
    int64_t n = connection_.Write(p, count);
    if (n == kConnBroken) {
      ResetLink();
      RaiseNoConnection();
    }
    if (n > 0) {
      p += n;
      count -= n;
    }
    // The clock runs for the whole transfer and is not restarted by progress, so a peer that takes
    // a few bytes at a time still meets the limit.
    if (count > 0 && GetTickCount64() - start > static_cast<uint64_t>(timeout)) {
      ResetLink();
      throw EPackageError(std::string(kTransferErrorText));
    }
  }
}

// Returns false on a time-out, a passed deadline or a plain stream's end, perhaps with part of the
// bytes already used; a broken link throws.
bool TkuvPackage::ReceiveAll(void* bytes, int64_t count, int32_t timeoutMs) {
  // The peer may be waiting for these bytes before it answers, and both sides would then wait for
  // each other.
  if (fill_ > 0) Flush(timeoutMs);
  if (PastDeadline()) return false;  // however much is waiting to be read
  // Bytes read ahead already: no wait, so no clock to read (the many small
  // reads of an answer's items come this way).
  if (count > 0 && count <= in_len_ - in_pos_) return ReadSome(bytes, count) == count;
  const int32_t timeout = OrDefault(timeoutMs);
  // Waits in slices, so that the progress event runs while nothing arrives; the full time-out is
  // measured by the loop below.
  TConnTimeoutScope wait(conn_, std::min(timeout, kReadSlice));
  auto* p = static_cast<uint8_t*>(bytes);
  const uint64_t start = GetTickCount64();
  while (count > 0) {
    int64_t n = ReadSome(p, count);
    if (n == kConnTimedOut && on_progress_) {
      bool cancel = false;
      on_progress_(nullptr, 0, cancel);
    } else if (n == kConnBroken) {
      ResetLink();
      RaiseNoConnection();
    } else if (n > 0) {
      p += n;
      count -= n;
    } else if (n == 0 && !conn_) {
      return false;  // a plain stream has ended
    }
    if (count > 0 && GetTickCount64() - start > static_cast<uint64_t>(timeout)) return false;
  }
  return true;
}

void TkuvPackage::ReadExact(void* bytes, int64_t count) {
  if (count <= 0) return;
  if (!ReceiveAll(bytes, count, 0)) {
    ResetLink();
    throw EPackageError(std::string(kTransferErrorText));
  }
}

void TkuvPackage::WriteInt(int32_t value) {
  uint8_t b[4];
  PutInt32(b, value);
  WriteRaw(b, 4);
}

void TkuvPackage::WriteBlock(std::string_view bytes) {
  // Checked before the length goes out, so a refused block leaves no half-written frame.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw Exception("Block too large for a package");
  WriteInt(static_cast<int32_t>(bytes.size()));
  WriteRaw(bytes.data(), static_cast<int64_t>(bytes.size()));
}

int32_t TkuvPackage::ReadInt() {
  uint8_t b[4];
  ReadExact(b, 4);
  return GetInt32(b);
}

uint8_t TkuvPackage::ReadByte() {
  uint8_t b;
  ReadExact(&b, 1);
  return b;
}

void TkuvPackage::ExpectValue(int32_t expected) {
  if (ReadInt() != expected) RaiseProtocolError();
}

std::string TkuvPackage::ReadBlock() {
  int32_t length = ReadInt();
  if (length < 0 || length > max_text_) RaiseProtocolError();
  std::string bytes;
  while (bytes.size() < static_cast<size_t>(length)) {
    size_t have = bytes.size();
    // The string grows only as bytes arrive, so a large announced length claims no memory ahead:
    // 150000 is read as 65536, 65536 and 18928.
    size_t piece = std::min<size_t>(kBlockPiece, static_cast<size_t>(length) - have);
    bytes.resize(have + piece);
    ReadExact(bytes.data() + have, static_cast<int64_t>(piece));
  }
  return bytes;
}

void TkuvPackage::ResetLink() {
  if (conn_) conn_->Reconnect(5000);
}

// Steps nest, as when Open calls Abort or EndRequest calls ExpectReceipt, so the connection's lock
// must let the thread that holds it take it again.
void TkuvPackage::Lock() {
  if (conn_) conn_->Lock();
}

void TkuvPackage::Unlock() {
  if (conn_) conn_->Unlock();
}

void TkuvPackage::Trace(std::string_view text) {
  if (conn_) conn_->Trace(text);
}

}  // namespace kuv
