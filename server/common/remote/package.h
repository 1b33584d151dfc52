#pragma once
// TkuvPackage: one conversation of the package protocol over a connection
// (custom_conn.h) or any stream: the signature, the output buffer and its
// sending, exact reads with time-outs, receipts and keep-alives. The frames
// themselves are read and written by TkuvPackageReader and TkuvPackageWriter;
// the wire layout is in package_format.h.
//
// Every failure of the link first drops the link (ResetLink) and then raises
// the error of transport_errors.h. Output is gathered in a 64 KB buffer and
// sent in large writes. Reads from a connection take what has arrived into
// a small read-ahead buffer (large reads go straight to the caller), so a
// request or an answer costs one read rather than one per field; a package
// freed with bytes read ahead and unused drops its link.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/stream.h"
#include "server/common/remote/custom_conn.h"
#include "server/common/remote/package_format.h"
#include "server/common/streams/buffer_manager.h"

namespace kuv {

class TkuvPackageReader;

// Progress of a read: the reader that reads (nullptr while waiting for the
// link), a percentage and a cancel flag that nobody looks at.
using TPackageProgressEvent = std::function<void(TkuvPackageReader* reader, int32_t percent, bool& cancel)>;

struct TPackageNotification {
  std::string Text;
  int32_t Value = 0;
  uint8_t Flag = 0;
};

enum TPackageState : uint8_t { pkIdle = 0, pkRequestBegun = 1, pkAborted = 2 };

class TkuvPackage {
 public:
  static constexpr int32_t kDefaultTimeout = 15000;
  // What a time-out of 0 means for a transfer.
  static constexpr int32_t kDefaultTransferTimeout = 30000;
  // Reads wait on the link at most this long at a time, so progress is told.
  static constexpr int32_t kReadSlice = 10000;
  static constexpr int32_t kDefaultMaxTextLength = 64 << 20;
  static constexpr int32_t kInputBufferSize = 16384;

  // The connection stays the caller's; its time-out becomes Timeout. The
  // output buffer comes from the package buffer pool. A link known as one
  // (every call's) is taken without a cast; any other stream is looked at.
  explicit TkuvPackage(TCustomConn& connection) : TkuvPackage(connection, &connection) {}
  explicit TkuvPackage(TStream& connection) : TkuvPackage(connection, dynamic_cast<TCustomConn*>(&connection)) {}
  ~TkuvPackage();
  TkuvPackage(const TkuvPackage&) = delete;
  TkuvPackage& operator=(const TkuvPackage&) = delete;

  TPackageState State() const { return state_; }
  TStream& Connection() const { return connection_; }
  int32_t Timeout() const { return timeout_; }
  // Stored only: the transfers take their own time-outs.
  void SetTimeout(int32_t milliseconds) { timeout_ = milliseconds; }
  // The longest text block taken from the peer; a longer one is a protocol error.
  int32_t MaxTextLength() const { return max_text_; }
  void SetMaxTextLength(int32_t bytes) { max_text_ = bytes; }
  const TPackageProgressEvent& OnProgress() const { return on_progress_; }
  void SetOnProgress(TPackageProgressEvent event) { on_progress_ = std::move(event); }
  int32_t Fill() const { return fill_; }
  // What a transfer time-out of 0 stands for (30000 ms unless set).
  int32_t TransferTimeout() const { return transfer_timeout_; }
  void SetTransferTimeout(int32_t milliseconds) { transfer_timeout_ = milliseconds; }
  // A moment (GetTickCount64) by which every read and send must be done; 0:
  // none. Each read's time-out restarts with every byte that comes, so only
  // a deadline ends a conversation that a peer keeps trickling.
  void SetDeadline(uint64_t tick) { deadline_ = tick; }
  bool PastDeadline() const;

  // --- conversation steps ------------------------------------------------
  // Begins a request: "KUV1" and a test of the link. Any failure leaves the
  // state aborted and raises the no-connection error.
  void Open();
  // After Open: marker -1, flushed; the state becomes aborted.
  void Abort();
  // After Open: marker 1004, flushed, then the receipt, which must come
  // within the time-out.
  void EndRequest(int32_t timeoutMs);
  // The next signature's number (time-out 0: 30000 ms); psNone when none came.
  TPackageSignature ReceiveSignature(int32_t timeoutMs = 0);
  // The same, telling a signature that did not come (false) from four bytes
  // that are none (psNone). Once its first byte is in, the rest of a
  // signature has the transfer time-out.
  bool TryReceiveSignature(int32_t timeoutMs, TPackageSignature& signature);
  void SendKeepAlive();
  void SendReceipt();
  TPackageNotification ReadNotification();

  // --- the server's side of the same steps --------------------------------
  void SendSignature(TPackageSignature signature);
  // The six receipt bytes must come within the time-out; raises
  // "Could not send data package (other peer did not confirm)" otherwise.
  void ExpectReceipt(int32_t timeoutMs);
  void SendNotification(const TPackageNotification& notification);

  // --- transfers ---------------------------------------------------------
  // Gathers bytes; the buffer is sent whenever it is (nearly) full.
  void WriteRaw(const void* bytes, int64_t count, int32_t timeoutMs = 0);
  // Sends what is gathered and flushes the connection.
  void Flush(int32_t timeoutMs = 0);
  void SendAll(const void* bytes, int64_t count, int32_t timeoutMs);
  // Flushes first (a request is always out before anything is read); false
  // when the bytes did not all come within the time-out.
  bool ReceiveAll(void* bytes, int64_t count, int32_t timeoutMs);
  // ReceiveAll with the transfer time-out; raises the transfer error when short.
  void ReadExact(void* bytes, int64_t count);

  void WriteMarker(int32_t marker) { WriteInt(marker); }
  void WriteInt(int32_t value);
  void WriteBlock(std::string_view bytes);
  int32_t ReadInt();
  uint8_t ReadByte();
  // The value read must be the expected one, else the protocol error.
  void ExpectValue(int32_t expected);
  void ExpectMarker(int32_t marker) { ExpectValue(marker); }
  // A block of at most MaxTextLength bytes, read in pieces as they arrive so
  // that a forged length costs nothing before the bytes are there.
  std::string ReadBlock();

  // The bytes read ahead and not used yet, given up (a server hands its
  // connection on with them).
  std::string TakeReadAhead();

  // Drops the link after a failure (the connection's Reconnect with 5000).
  void ResetLink();
  // The connection's lock and trace (nothing for a plain stream).
  void Lock();
  void Unlock();
  void Trace(std::string_view text);

 private:
  TkuvPackage(TStream& connection, TCustomConn* conn);
  // The time-out asked (0: the transfer time-out), cut to what is left
  // before the deadline.
  int32_t OrDefault(int32_t timeoutMs) const;
  void SendBuffer(int32_t timeoutMs);
  // One read of the connection, through the read-ahead buffer.
  int64_t ReadSome(void* bytes, int64_t count);

  TCustomConn* conn_;  // the connection, or nullptr for a plain stream
  TStream& connection_;
  TPackageState state_ = pkIdle;
  int32_t timeout_ = kDefaultTimeout;
  int32_t max_text_ = kDefaultMaxTextLength;
  int32_t transfer_timeout_ = kDefaultTransferTimeout;
  uint64_t deadline_ = 0;
  TBufferRec buffer_;
  int32_t fill_ = 0;
  // What one read of a connection brought beyond what was asked: a request
  // or answer comes in one read instead of one per field.
  std::unique_ptr<uint8_t[]> input_;
  int32_t in_pos_ = 0;
  int32_t in_len_ = 0;
  TPackageProgressEvent on_progress_;
};

// Holds the package's connection lock for a scope.
class TPackageLock {
 public:
  explicit TPackageLock(TkuvPackage& package) : package_(package) { package_.Lock(); }
  ~TPackageLock() { package_.Unlock(); }
  TPackageLock(const TPackageLock&) = delete;
  TPackageLock& operator=(const TPackageLock&) = delete;

 private:
  TkuvPackage& package_;
};

// Sets a connection's time-out for a scope and gives the previous one back
// (nothing for a plain stream: conn nullptr).
class TConnTimeoutScope {
 public:
  TConnTimeoutScope(TCustomConn* conn, int32_t milliseconds)
      : conn_(conn), previous_(conn ? conn->SetConnTimeout(milliseconds) : 0) {}
  ~TConnTimeoutScope() {
    if (conn_) conn_->SetConnTimeout(previous_);
  }
  TConnTimeoutScope(const TConnTimeoutScope&) = delete;
  TConnTimeoutScope& operator=(const TConnTimeoutScope&) = delete;

 private:
  TCustomConn* conn_;
  int32_t previous_;
};

// The pool of 65536-byte output buffers that packages share.
TBufferManager& PackageBufferManager();

}  // namespace kuv
