#pragma once
// TConnectionPoller: the server's one thread that watches every open
// connection nobody is serving (epoll). It accepts new connections, reads
// what arrives without waiting and frames it (request_framer.h), and hands
// on each whole request with its connection, so that a connection costs a
// worker only while its request is answered. After the answer the
// connection comes back here (Return) and waits for its next request.
//
// It drops, and reports as failed, a connection whose request breaks the
// protocol, breaks off, or arrives slower than its allowance: a request has
// RequestTimeout from the connection's opening (from its first byte on a
// connection back from an answer) plus one second per MinRequestRate bytes
// that arrived. A connection back from an answer first owes the answer's
// receipt, within ReceiptTimeout; then it may wait IdleTimeout for its next
// request and is then closed quietly, as is one its client closes between
// requests.
//
// Open connections (watched or being served) are capped. One client address
// may hold MaxConnectionsPerAddress of them (0: no cap); beyond MaxConnections
// a new connection closes the watched one that has waited longest without a
// request under way. A connection that finds no room is still taken and its
// request framed, but it is handed on marked refused (the server answers it
// with an error and closes it); beyond that, a few more at a time are closed
// at once.
//
// A connection whose answer is held back (a failed login's) waits here too,
// unread and costing no worker, until its time comes.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/common/remote/request_framer.h"
#include "server/common/remote/tcp_listener.h"

namespace kuv {

struct TPollerSettings {
  int32_t MaxConnections = 1000;
  int32_t MaxConnectionsPerAddress = 0;  // 0: no cap
  int32_t RequestTimeout = 30000;  // ms
  int32_t IdleTimeout = 60000;     // ms
  int32_t ReceiptTimeout = 30000;  // ms
  int64_t MinRequestRate = 65536;  // bytes per second
  TRequestLimits Limits;
};

struct TPollerCounts {
  int64_t Accepted = 0;
  int64_t Refused = 0;  // no room for them
  int64_t Evicted = 0;  // closed to make room for a new one
};

// Why a connection was taken without room for it.
enum TConnRefusal : uint8_t { crNone, crServerFull, crAddressFull };

class TConnectionPoller {
 public:
  // A whole request and its connection, on the poller's thread: it must not
  // wait on the network. refusal: why it was taken without room.
  using TDeliver =
      std::function<void(std::unique_ptr<TServerConn> conn, TFramedRequest request, TConnRefusal refusal)>;
  // A connection dropped for a failure: the peer and the message.
  using TFailed = std::function<void(const std::string& peer, const std::string& message)>;

  // Starts watching the listener.
  TConnectionPoller(TTcpListener& listener, TPollerSettings settings, TDeliver deliver, TFailed failed);
  // Stop.
  ~TConnectionPoller();
  TConnectionPoller(const TConnectionPoller&) = delete;
  TConnectionPoller& operator=(const TConnectionPoller&) = delete;

  // A connection whose request was answered, back to wait for the next one
  // (its pending bytes are the start of it), after the answer's receipt
  // when one is due. Any thread.
  void Return(std::unique_ptr<TServerConn> conn, bool receiptDue);
  // A connection handed on is closed (no longer counts as open). Any thread.
  void Release(const std::string& peer);
  // Holds a connection whose answer waits for delay, then gives it to
  // resume on this thread (which must not wait on the network). Any thread.
  using TResume = std::function<void(std::unique_ptr<TServerConn> conn)>;
  void Defer(std::unique_ptr<TServerConn> conn, std::chrono::milliseconds delay, TResume resume);
  // Stops accepting, closes the connections it watches and joins its thread.
  void Stop();

  int32_t Open() const { return open_; }
  TPollerCounts Counts() const;

 private:
  using TClock = std::chrono::steady_clock;
  struct TWatched;
  struct TReturned {
    std::unique_ptr<TServerConn> Conn;
    bool ReceiptDue;
  };
  struct TDeferred {
    TClock::time_point Due;
    std::unique_ptr<TServerConn> Conn;
    TResume Resume;
  };

  void Loop();
  void AcceptAll();
  // Whether there is room for a connection from peer; closes the idlest
  // connection when that makes room.
  TConnRefusal Admit(const std::string& peer);
  bool EvictIdlest();
  // The open connections of one address; with the lock.
  void CountAddress(const std::string& peer, int32_t change);
  void Watch(std::unique_ptr<TWatched> watched);
  // Reads what has come on the connection of that descriptor.
  void ReadFrom(int fd);
  // Takes the bytes into the request; a whole request is handed on.
  void Frame(TWatched& watched, const uint8_t* bytes, size_t count);
  void TakeReturned();
  // Resumes the held connections whose time has come; answers the
  // milliseconds until the next one is due (at most maxWait).
  int ResumeDue(TClock::time_point now, int maxWait);
  void Sweep(TClock::time_point now);
  // Stops watching; with a message the connection counts as failed.
  void Drop(TWatched& watched, const std::string& message = {});
  std::unique_ptr<TWatched> Unwatch(TWatched& watched);
  TClock::time_point Deadline(const TWatched& watched) const;

  TTcpListener& listener_;
  const TPollerSettings settings_;
  TDeliver deliver_;
  TFailed failed_;
  int epoll_ = -1;
  int wake_ = -1;  // eventfd: returned connections, stop
  std::unordered_map<int, std::unique_ptr<TWatched>> watched_;
  int32_t refusing_ = 0;
  TClock::time_point accept_paused_until_{};
  std::atomic<int32_t> open_{0};
  std::atomic<bool> stopping_{false};

  mutable std::mutex lock_;
  std::vector<TReturned> returned_;
  std::unordered_map<std::string, int32_t> per_address_;
  std::vector<TDeferred> deferred_;
  TPollerCounts counts_;

  std::thread thread_;
};

}  // namespace kuv
