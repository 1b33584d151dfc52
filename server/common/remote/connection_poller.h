#pragma once
// TConnectionPoller: the server's threads and its open connections (epoll).
// Each connection is registered once, for one event at a time
// (EPOLLONESHOT). A pool of worker threads waits on the connections
// themselves: the worker that takes a connection's event reads what came
// without waiting, frames it (request_framer.h) and, once a request is
// whole, serves it on the spot (TServe), then arms the connection again for
// its next request. No request passes from one thread to another, and a
// connection costs a worker only while its bytes are read or its request
// answered: one whose request trickles in, or that sends nothing, holds none.
//
// One watching thread accepts new connections, closes those past their
// deadlines and wakes held answers when their time comes. It drops, and
// reports as failed, a connection whose request arrives slower than its
// allowance: a request has RequestTimeout from the connection's opening
// (from its first byte on a connection back from an answer) plus one second
// per MinRequestRate bytes that arrived. A connection back from an answer
// first owes the answer's receipt, within ReceiptTimeout; then it may wait
// IdleTimeout for its next request and is then closed quietly, as is one its
// client closes between requests. A request that breaks the protocol or
// breaks off closes its connection as a failure too.
//
// Open connections (waiting or being served) are capped. Beyond
// MaxConnections a new connection closes the one that has done nothing the
// longest: waited without a request under way, or had its client take
// nothing of an answer that goes out as the socket takes it (a file's). One client address may hold
// MaxConnectionsPerAddress connections that its clients wait on (0: no
// cap): a connection counts from its opening until its answer is written,
// and again from the first byte of its next request, which is refused when
// the address is full then. A connection back from an answer holds no place:
// a client that opens a link per call and closes it once answered is not
// turned away while its closed links wait for a worker to read the close.
// Before either cap turns a connection away, the connections whose clients
// have ended their side (the close not read yet, as when every worker is
// busy) give up their room: a client of the protocol that has ended its side
// can neither answer probes nor take an answer, whatever it sent before. The
// waiting ones are closed; a worker's (its call running) holds no place
// from then on and closes when its worker is done with it. A worker that
// finds a whole request whose client has hung up closes it unserved.
// A connection that finds no room is still taken and its request framed,
// but it is served marked refused (the server answers it with an error and
// closes it); beyond a few at a time, the others get the refusal's answer
// (RefusalAnswer) at once, before their request is read, and close.
//
// A connection closed after a refusal first shuts down its sending side
// and reads, for at most a second, what its client still sends: a socket
// closed with unread bytes resets the link, and the client would lose the
// answer that tells it why.
//
// An answer larger than the socket takes at once (a file's) goes out in
// pieces: between them the connection waits for room to write, costing no
// worker, and is dropped, with a reset, when its client takes nothing for
// ReceiptTimeout; it counts against both caps meanwhile.
//
// A connection whose answer is held back (a failed login's) waits unarmed,
// costing no worker, until its time comes; then a worker resumes it once the
// socket takes the answer. A client that reads nothing, so that the socket
// never does, is dropped RequestTimeout after the answer fell due.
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

// Why a connection was taken without room for it.
enum TConnRefusal : uint8_t { crNone, crServerFull, crAddressFull };

struct TPollerSettings {
  int32_t Workers = 8;
  int32_t MaxConnections = 1000;
  int32_t MaxConnectionsPerAddress = 0;  // 0: no cap
  int32_t RequestTimeout = 30000;  // ms
  int32_t IdleTimeout = 60000;     // ms
  int32_t ReceiptTimeout = 30000;  // ms
  int64_t MinRequestRate = 65536;  // bytes per second
  TRequestLimits Limits;
  // The bytes that answer whatever a connection taken without room asks.
  std::function<std::string(TConnRefusal refusal)> RefusalAnswer;
};

struct TPollerCounts {
  int64_t Accepted = 0;
  int64_t Refused = 0;  // no room for them
  int64_t Evicted = 0;  // closed to make room for a new one
};

struct TServed;
// Serves a held answer when its time has come, on a worker.
using TResume = std::function<TServed(TServerConn& conn)>;

// What becomes of a connection once its request is served.
struct TServed {
  // snLinger: closed once the client has read the answer (see above).
  // snSend: an answer goes on (Resume) once the socket takes more; a client
  // that takes nothing for ReceiptTimeout is dropped.
  enum TNext : uint8_t { snClose, snWatch, snHold, snLinger, snSend };
  TNext Next = snClose;
  bool ReceiptDue = false;  // snWatch: the answer's receipt comes before the next request
  std::chrono::milliseconds Delay{0};  // snHold: until the answer is due
  TResume Resume;                      // snHold: then this serves it

  static TServed Close() { return {}; }
  static TServed Linger() { return {snLinger, false, {}, {}}; }
  static TServed Send(TResume resume) { return {snSend, false, {}, std::move(resume)}; }
  static TServed Watch(bool receiptDue) { return {snWatch, receiptDue, {}, {}}; }
  static TServed Hold(std::chrono::milliseconds delay, TResume resume) {
    return {snHold, false, delay, std::move(resume)};
  }
};

class TConnectionPoller {
 public:
  // A whole request and its connection, on a worker thread. Bytes that came
  // after the request are the connection's pending bytes; those left there
  // on return are the start of what comes next. refusal: why it was taken
  // without room.
  using TServe = std::function<TServed(TServerConn& conn, TFramedRequest request, TConnRefusal refusal)>;
  // A connection dropped for a failure: the peer and the message.
  using TFailed = std::function<void(const std::string& peer, const std::string& message)>;

  // Starts watching the listener and the worker threads.
  TConnectionPoller(TTcpListener& listener, TPollerSettings settings, TServe serve, TFailed failed);
  // Stop.
  ~TConnectionPoller();
  TConnectionPoller(const TConnectionPoller&) = delete;
  TConnectionPoller& operator=(const TConnectionPoller&) = delete;

  // Stops accepting, lets the requests being served end, joins the threads
  // and closes the connections.
  void Stop();
  bool Stopping() const { return stopping_; }

  int32_t Open() const { return open_; }
  // Workers waiting for a connection's bytes.
  int32_t IdleWorkers() const { return idle_workers_; }
  TPollerCounts Counts() const;

 private:
  using TClock = std::chrono::steady_clock;
  struct TWatched;

  // --- the watching thread
  void Watch();
  void AcceptAll();
  // Whether there is room for a connection from peer; takes out the
  // connections whose clients have closed them (closed), then the idlest
  // (evicted), when that makes room. With the lock.
  TConnRefusal Admit(const std::string& peer, std::vector<std::unique_ptr<TWatched>>& closed,
                     std::unique_ptr<TWatched>& evicted);
  // Whether peer may hold one more connection; takes out its closed ones when full. With the lock.
  bool AddressRoom(const std::string& peer, std::vector<std::unique_ptr<TWatched>>& closed);
  bool AddressFull(const std::string& peer) const;
  // Whether a connection may be closed for a new one: one waiting without a
  // request under way, or whose answer waits for its client to take more.
  static bool Evictable(const TWatched& watched);
  // Since when it has done nothing: waited, or its client took nothing.
  static TClock::time_point IdleSince(const TWatched& watched);
  // Takes out the waiting connections, of peer or (nullptr) of any address,
  // whose client has ended its side, and releases the places of the others
  // (served or answered meanwhile) whose client has. With the lock.
  void TakeClosed(const std::string* peer, std::vector<std::unique_ptr<TWatched>>& closed);
  // The connection counts no more against either cap; with the lock.
  void Release(TWatched& watched);
  // The open connections of one address; with the lock.
  void CountAddress(const std::string& peer, int32_t change);
  void Sweep(TClock::time_point now);
  // Arms the held connections whose time has come; answers the
  // milliseconds until the next one is due (at most maxWait).
  int ResumeDue(TClock::time_point now, int maxWait);

  // --- the workers
  void Work();
  // The connection of an event, now this worker's; nullptr when it is gone.
  TWatched* Take(uint64_t id, bool& resume);
  // Reads, frames and serves until the connection waits for more, closes
  // or is held.
  // hungUp: the event told that the client has ended its side.
  void Handle(TWatched& watched, bool resume, bool hungUp);
  // Reads what has come; false when the connection was dropped.
  bool ReadFrom(TWatched& watched);
  // Takes the bytes into the request; false when the connection was dropped.
  bool Frame(TWatched& watched, const uint8_t* bytes, size_t count);
  // A request starts on a connection back from an answer: it takes a place
  // in its address's count, or is marked refused when there is none.
  void Claim(TWatched& watched);
  // After a request: false when the connection closed or is held.
  bool After(TWatched& watched, TServed served);
  // Waits for the connection's next bytes (events: the epoll events to arm).
  void Arm(TWatched& watched, uint32_t events);
  // Shuts down the sending side; the connection is read until its client
  // closes it or its second is up. Without the lock.
  void StartLinger(TWatched& watched);
  // Reads and drops what came; false when the client has closed.
  bool Drain(TWatched& watched);

  // Closes the connection; with a message it counts as failed. Without the lock.
  void Drop(TWatched& watched, const std::string& message = {});
  // Takes it out of the table and its counts; with the lock.
  std::unique_ptr<TWatched> Unlist(TWatched& watched);
  TClock::time_point Deadline(const TWatched& watched) const;
  // Why a connection past its deadline is dropped (empty: a quiet close).
  std::string ExpiryMessage(const TWatched& watched, TClock::time_point now) const;

  TTcpListener& listener_;
  const TPollerSettings settings_;
  TServe serve_;
  TFailed failed_;
  int watch_epoll_ = -1;  // the listener, wake_
  int work_epoll_ = -1;   // the connections, stop_
  int wake_ = -1;         // eventfd: a new held connection, stop
  int stop_ = -1;         // eventfd, never read: wakes every worker to stop
  TClock::time_point accept_paused_until_{};
  std::atomic<int32_t> open_{0};
  std::atomic<int32_t> idle_workers_{0};
  std::atomic<bool> stopping_{false};

  mutable std::mutex lock_;
  std::unordered_map<uint64_t, std::unique_ptr<TWatched>> watched_;
  uint64_t next_id_ = 1;
  std::vector<TWatched*> held_;
  std::unordered_map<std::string, int32_t> per_address_;
  int32_t refusing_ = 0;
  int32_t lingering_ = 0;
  TPollerCounts counts_;

  std::thread watcher_;
  std::vector<std::thread> workers_;
};

}  // namespace kuv
