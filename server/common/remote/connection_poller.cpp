#include "server/common/remote/connection_poller.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/custom_conn.h"
#include "server/common/remote/event_fd.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {
// How often deadlines are looked at.
constexpr int kSweepMs = 250;
// Connections beyond the cap whose request is framed and answered with the
// refusal; more get the refusal at once, before their request is read.
constexpr int32_t kMaxRefusing = 64;
// Connections closing after a refusal, read until their client closes them,
// at most this long; beyond kMaxLingering at a time, the others are closed at once.
constexpr auto kLinger = std::chrono::milliseconds(1000);
constexpr int32_t kMaxLingering = 1024;
// What one read takes; a worker reads at most this many times per turn, so
// that one fast sender does not keep the others waiting.
constexpr size_t kReadPiece = 65536;
constexpr int kReadsPerTurn = 16;
constexpr int kMaxAccepts = 256;
// After a failed accept (out of descriptors) the listener rests this long.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// A connection waits for its bytes, or for room to write its held answer.
constexpr uint32_t kReadable = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
constexpr uint32_t kWritable = EPOLLOUT | EPOLLONESHOT;

std::string Seconds(int32_t ms) { return std::to_string((ms + 999) / 1000) + " s"; }

// Events name what they are for: the watching thread's by descriptor, the
// workers' by connection id (kStopId: stop), never reused, so that an event
// of a connection closed meanwhile finds nothing.
constexpr uint64_t kStopId = 0;

int Control(int epoll, int op, int fd, uint32_t events, uint64_t data) {
  epoll_event e{};
  e.events = events;
  e.data.u64 = data;
  return epoll_ctl(epoll, op, fd, &e);
}
}  // namespace

struct TConnectionPoller::TWatched {
  // Where it is: waiting in epoll (for its bytes, or for its held answer's
  // time to write), a worker's, or held until its answer is due.
  enum TState : uint8_t { wsArmed, wsDue, wsBusy, wsHeld };
  TWatched(uint64_t id, std::unique_ptr<TServerConn> c, TRequestLimits limits, TConnRefusal refusal)
      : id(id), fd(c->Handle()), conn(std::move(c)), framer(limits), refusal(refusal), refused(refusal != crNone) {}
  // No request under way: the connection may be closed to make room.
  bool Idle() const { return !refused && !framer.Started(); }
  const uint64_t id;
  const int fd;  // as accepted: the server may close the link while it serves it
  std::unique_ptr<TServerConn> conn;
  TRequestFramer framer;
  bool answered = false;  // back from an answer: idle until its next request
  TConnRefusal refusal;   // why its calls are refused
  bool refused;           // taken without room (counted in refusing_)
  bool open = !refused;   // counted in open_
  // Holds a place in its address's count; changed with the lock, read
  // without it by the worker that owns it (the watching thread may release it).
  std::atomic<bool> counted = !refused;
  bool gone = false;        // its client has hung up: it holds no place any more
  TState state = wsBusy;
  bool lingering = false;  // its sending side shut down, read until the client closes it
  bool sending = false;    // wsDue: an answer goes out as the socket takes it
  TClock::time_point since = TClock::now();  // watched since, or the request's first byte
  int64_t received = 0;                      // bytes of the request so far
  TClock::time_point due{};                  // held: when its answer is due
  TResume resume;                            // held: what serves it then
};

TConnectionPoller::TConnectionPoller(TTcpListener& listener, TPollerSettings settings, TServe serve, TFailed failed)
    : listener_(listener), settings_(settings), serve_(std::move(serve)), failed_(std::move(failed)) {
  watch_epoll_ = epoll_create1(EPOLL_CLOEXEC);
  work_epoll_ = epoll_create1(EPOLL_CLOEXEC);
  try {
    if (watch_epoll_ < 0 || work_epoll_ < 0) RaiseLastOSError("epoll_create1");
    wake_ = NewEventFd();
    stop_ = NewEventFd();
  } catch (...) {
    for (int fd : {watch_epoll_, work_epoll_, wake_}) if (fd >= 0) close(fd);
    throw;
  }
  Control(watch_epoll_, EPOLL_CTL_ADD, wake_, EPOLLIN, static_cast<uint64_t>(wake_));
  Control(watch_epoll_, EPOLL_CTL_ADD, listener_.Handle(), EPOLLIN, static_cast<uint64_t>(listener_.Handle()));
  // Level-triggered and never read: once signalled, it wakes every worker.
  Control(work_epoll_, EPOLL_CTL_ADD, stop_, EPOLLIN, kStopId);
  watcher_ = std::thread([this] { Watch(); });
  for (int32_t i = 0; i < std::max(settings_.Workers, 1); ++i) workers_.emplace_back([this] { Work(); });
}

TConnectionPoller::~TConnectionPoller() {
  Stop();
  for (int fd : {watch_epoll_, work_epoll_, wake_, stop_}) close(fd);
}

void TConnectionPoller::Stop() {
  if (stopping_.exchange(true)) return;
  SignalEventFd(wake_);
  SignalEventFd(stop_);
  watcher_.join();
  for (std::thread& w : workers_) w.join();
  std::unordered_map<uint64_t, std::unique_ptr<TWatched>> closing;
  std::lock_guard<std::mutex> hold(lock_);
  closing.swap(watched_);
  held_.clear();
}

TPollerCounts TConnectionPoller::Counts() const {
  std::lock_guard<std::mutex> hold(lock_);
  return counts_;
}

// --- the watching thread --------------------------------------------------

void TConnectionPoller::Watch() {
  epoll_event events[2];
  TClock::time_point next_sweep = TClock::now();
  int wait = kSweepMs;
  while (!stopping_) {
    int n = epoll_wait(watch_epoll_, events, 2, wait);
    for (int i = 0; i < n && !stopping_; ++i) {
      if (events[i].data.u64 == static_cast<uint64_t>(wake_)) {
        uint64_t count;
        (void)!read(wake_, &count, sizeof count);
      } else {
        AcceptAll();
      }
    }
    TClock::time_point now = TClock::now();
    if (now >= next_sweep) {
      Sweep(now);
      next_sweep = now + std::chrono::milliseconds(kSweepMs);
    }
    wait = ResumeDue(now, kSweepMs);
  }
}

void TConnectionPoller::AcceptAll() {
  for (int i = 0; i < kMaxAccepts; ++i) {
    errno = 0;
    std::unique_ptr<TServerConn> conn = listener_.Accept(0);
    if (!conn) {
      // Nothing more waits, or the process is out of descriptors: the
      // listener rests a moment instead of waking this thread at once again.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        Control(watch_epoll_, EPOLL_CTL_MOD, listener_.Handle(), 0, static_cast<uint64_t>(listener_.Handle()));
        accept_paused_until_ = TClock::now() + kAcceptPause;
      }
      return;
    }
    conn->SetConnTimeout(0);  // reads between requests never wait
    // Closed for this one, after the lock: links their clients closed, or an idle one.
    std::vector<std::unique_ptr<TWatched>> closed;
    std::unique_ptr<TWatched> evicted;
    {
      std::lock_guard<std::mutex> hold(lock_);
      const TConnRefusal refusal = Admit(conn->Peer(), closed, evicted);
      ++counts_.Accepted;
      if (refusal != crNone) ++counts_.Refused;
      const bool answerAtOnce = refusal != crNone && refusing_ >= kMaxRefusing;
      if (answerAtOnce && (lingering_ >= kMaxLingering || !settings_.RefusalAnswer)) continue;  // closed as it goes
      if (answerAtOnce) {
        // A few hundred bytes: the new socket's buffer takes them whole.
        const std::string answer = settings_.RefusalAnswer(refusal);
        conn->Write(answer.data(), static_cast<int64_t>(answer.size()));
        shutdown(conn->Handle(), SHUT_WR);
        ++lingering_;
      } else if (refusal != crNone) {
        ++refusing_;
      } else {
        CountAddress(conn->Peer(), 1);
        ++open_;
      }
      const uint64_t id = next_id_++;
      auto watched = std::make_unique<TWatched>(id, std::move(conn), settings_.Limits, refusal);
      watched->state = TWatched::wsArmed;
      if (answerAtOnce) {
        watched->refused = false;  // served already: only its close is left
        watched->lingering = true;
      }
      Control(work_epoll_, EPOLL_CTL_ADD, watched->fd, kReadable, id);
      watched_.emplace(id, std::move(watched));
    }
    if (evicted)
      failed_(evicted->conn->Peer(),
              std::string("encerrada para dar lugar a uma nova conexão ([SERVER] MAX_CONNECTIONS)"_w));
  }
}

TConnRefusal TConnectionPoller::Admit(const std::string& peer, std::vector<std::unique_ptr<TWatched>>& closed,
                                      std::unique_ptr<TWatched>& evicted) {
  if (!AddressRoom(peer, closed)) return crAddressFull;
  if (open_ < settings_.MaxConnections) return crNone;
  TakeClosed(nullptr, closed);
  if (open_ < settings_.MaxConnections) return crNone;
  TWatched* idlest = nullptr;
  for (auto& [id, watched] : watched_)
    if (Evictable(*watched) && (!idlest || IdleSince(*watched) < IdleSince(*idlest))) idlest = watched.get();
  if (!idlest) return crServerFull;
  evicted = Unlist(*idlest);
  ++counts_.Evicted;
  return crNone;
}

bool TConnectionPoller::Evictable(const TWatched& watched) {
  return (watched.state == TWatched::wsArmed && watched.Idle()) || (watched.state == TWatched::wsDue && watched.sending);
}

TConnectionPoller::TClock::time_point TConnectionPoller::IdleSince(const TWatched& watched) {
  return watched.sending ? watched.due : watched.since;
}

bool TConnectionPoller::AddressRoom(const std::string& peer, std::vector<std::unique_ptr<TWatched>>& closed) {
  if (!AddressFull(peer)) return true;
  TakeClosed(&peer, closed);
  return !AddressFull(peer);
}

bool TConnectionPoller::AddressFull(const std::string& peer) const {
  if (settings_.MaxConnectionsPerAddress <= 0) return false;
  auto it = per_address_.find(peer);
  return it != per_address_.end() && it->second >= settings_.MaxConnectionsPerAddress;
}

void TConnectionPoller::TakeClosed(const std::string* peer, std::vector<std::unique_ptr<TWatched>>& closed) {
  std::vector<TWatched*> looked;
  std::vector<pollfd> links;
  for (auto& [id, watched] : watched_)
    if ((watched->open || watched->counted) && (!peer || watched->conn->Peer() == *peer)) {
      looked.push_back(watched.get());
      links.push_back({watched->fd, POLLRDHUP, 0});
    }
  if (links.empty() || poll(links.data(), links.size(), 0) <= 0) return;
  for (size_t i = 0; i < links.size(); ++i) {
    if ((links[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) continue;
    // A client of this protocol that has ended its side can neither answer
    // probes nor take an answer, whatever it sent before: it has gone.
    if (looked[i]->state == TWatched::wsArmed) closed.push_back(Unlist(*looked[i]));
    else Release(*looked[i]);  // a worker's, or waiting to write: it is closed there
  }
}

void TConnectionPoller::Release(TWatched& watched) {
  if (watched.open) --open_;
  if (watched.counted) CountAddress(watched.conn->Peer(), -1);
  watched.open = false;
  watched.counted = false;
  watched.gone = true;
}

void TConnectionPoller::CountAddress(const std::string& peer, int32_t change) {
  auto it = per_address_.try_emplace(peer, 0).first;
  it->second += change;
  if (it->second <= 0) per_address_.erase(it);
}

TConnectionPoller::TClock::time_point TConnectionPoller::Deadline(const TWatched& watched) const {
  if (watched.lingering) return watched.since + kLinger;
  if (watched.state == TWatched::wsDue)
    return watched.due + std::chrono::milliseconds(watched.sending ? settings_.ReceiptTimeout : settings_.RequestTimeout);
  if (watched.framer.ReceiptDue()) return watched.since + std::chrono::milliseconds(settings_.ReceiptTimeout);
  if (watched.answered && !watched.framer.Started())
    return watched.since + std::chrono::milliseconds(settings_.IdleTimeout);
  auto allowance = std::chrono::milliseconds(settings_.RequestTimeout +
                                             watched.received * 1000 / std::max<int64_t>(settings_.MinRequestRate, 1));
  return watched.since + allowance;
}

std::string TConnectionPoller::ExpiryMessage(const TWatched& w, TClock::time_point now) const {
  if (w.lingering) return {};  // closed as meant: its client was told why before
  if (w.state == TWatched::wsDue && w.sending)
    return std::string("resposta não lida pelo cliente em "_w) + Seconds(settings_.ReceiptTimeout);
  if (w.state == TWatched::wsDue)
    return std::string("resposta retida não aceita pelo cliente em "_w) + Seconds(settings_.RequestTimeout);
  if (w.framer.ReceiptDue())
    return std::string("recibo da resposta não recebido em "_w) + Seconds(settings_.ReceiptTimeout);
  if (w.framer.Started())
    return std::string("requisição incompleta após "_w) +
           Seconds(static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - w.since).count())) +
           " (" + std::to_string(w.received) + " bytes)";
  if (!w.answered) return std::string("nenhuma requisição em "_w) + Seconds(settings_.RequestTimeout);
  return {};  // idle too long after an answer: closed quietly
}

void TConnectionPoller::Sweep(TClock::time_point now) {
  if (accept_paused_until_ != TClock::time_point{} && now >= accept_paused_until_) {
    accept_paused_until_ = {};
    Control(watch_epoll_, EPOLL_CTL_MOD, listener_.Handle(), EPOLLIN, static_cast<uint64_t>(listener_.Handle()));
  }
  std::vector<std::pair<std::unique_ptr<TWatched>, std::string>> expired;
  {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<TWatched*> late;
    for (auto& [id, watched] : watched_)
      if ((watched->state == TWatched::wsArmed || watched->state == TWatched::wsDue) && now >= Deadline(*watched))
        late.push_back(watched.get());
    for (TWatched* w : late) {
      std::string message = ExpiryMessage(*w, now);
      expired.emplace_back(Unlist(*w), std::move(message));
    }
  }
  // Closed, and told, without the lock.
  for (auto& [watched, message] : expired)
    if (!message.empty()) failed_(watched->conn->Peer(), message);
}

int TConnectionPoller::ResumeDue(TClock::time_point now, int maxWait) {
  auto next = now + std::chrono::milliseconds(maxWait);
  std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(held_, [&](TWatched* w) {
    if (w->due > now) {
      next = std::min(next, w->due);
      return false;
    }
    // A worker writes the answer once the socket takes it (at once, as a rule).
    w->state = TWatched::wsDue;
    Control(work_epoll_, EPOLL_CTL_MOD, w->fd, kWritable, w->id);
    return true;
  });
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

// --- the workers ----------------------------------------------------------

void TConnectionPoller::Work() {
  // One event at a time: the others stay for the other workers.
  epoll_event event;
  while (!stopping_) {
    ++idle_workers_;
    int n = epoll_wait(work_epoll_, &event, 1, -1);
    --idle_workers_;
    if (n != 1 || event.data.u64 == kStopId) continue;
    bool resume = false;
    if (TWatched* watched = Take(event.data.u64, resume))
      Handle(*watched, resume, (event.events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0);
  }
}

TConnectionPoller::TWatched* TConnectionPoller::Take(uint64_t id, bool& resume) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = watched_.find(id);
  if (it == watched_.end()) return nullptr;  // closed since
  TWatched& watched = *it->second;
  if (watched.state != TWatched::wsArmed && watched.state != TWatched::wsDue) return nullptr;
  resume = watched.state == TWatched::wsDue;
  watched.state = TWatched::wsBusy;
  return &watched;
}

void TConnectionPoller::Handle(TWatched& watched, bool resume, bool hungUp) {
  if (watched.lingering) {
    if (Drain(watched)) Arm(watched, kReadable);
    return;
  }
  if (resume) {
    TResume serve = std::move(watched.resume);
    watched.resume = nullptr;
    watched.sending = false;
    if (!After(watched, serve(*watched.conn))) return;
  } else if (!ReadFrom(watched)) {
    return;
  }
  // A client that has ended its side cannot take an answer: its request is not served.
  if (hungUp && watched.framer.Done()) {
    Drop(watched, std::string(kNoConnectionText));
    return;
  }
  // Each whole request is served here; the bytes that came after it may hold the next.
  while (watched.framer.Done()) {
    TFramedRequest request = watched.framer.Take();
    if (watched.refused) {
      std::lock_guard<std::mutex> hold(lock_);
      --refusing_;
      watched.refused = false;  // counted no more: it closes once answered
    }
    if (!After(watched, serve_(*watched.conn, std::move(request), watched.refusal))) return;
  }
  Arm(watched, kReadable);
}

bool TConnectionPoller::ReadFrom(TWatched& watched) {
  uint8_t buffer[kReadPiece];
  for (int i = 0; i < kReadsPerTurn && !watched.framer.Done(); ++i) {
    int64_t n = watched.conn->Read(buffer, kReadPiece);
    if (n == kConnTimedOut) return true;  // nothing more for now
    if (n <= 0) {
      // Closed by the client: between requests that is the end of it.
      Drop(watched, watched.framer.Started() ? std::string(kNoConnectionText) : std::string());
      return false;
    }
    if (!Frame(watched, buffer, static_cast<size_t>(n))) return false;
    if (static_cast<size_t>(n) < kReadPiece) return true;  // the socket is drained as a rule; arming tells
  }
  return true;
}

bool TConnectionPoller::Drain(TWatched& watched) {
  uint8_t buffer[kReadPiece];
  for (int i = 0; i < kReadsPerTurn; ++i) {
    int64_t n = watched.conn->Read(buffer, kReadPiece);
    if (n == kConnTimedOut) return true;
    if (n <= 0) {
      Drop(watched);
      return false;
    }
  }
  return true;
}

bool TConnectionPoller::Frame(TWatched& watched, const uint8_t* bytes, size_t count) {
  for (;;) {
    // A connection back from an answer gets its request's time from its
    // first byte (after the receipt); a new one has had it since it opened.
    const bool receiptDue = watched.framer.ReceiptDue();
    if (watched.answered && !watched.framer.Started() && !receiptDue) {
      watched.since = TClock::now();
      watched.received = 0;
    }
    size_t used;
    try {
      used = watched.framer.Feed(std::span(bytes, count));
    } catch (const std::exception& e) {
      Drop(watched, e.what());
      return false;
    }
    if (receiptDue && !watched.framer.ReceiptDue()) watched.since = TClock::now();  // idle from the receipt
    if (!watched.counted && watched.refusal == crNone && watched.framer.Started()) Claim(watched);
    watched.received += static_cast<int64_t>(used);
    bytes += used;
    count -= used;
    if (!watched.framer.Done()) return true;
    if (!watched.framer.Aborted()) break;
    // The client dropped its request: the connection waits on.
    watched.framer.Take();
    watched.answered = true;
    watched.since = TClock::now();
  }
  watched.conn->SetPending(std::string(reinterpret_cast<const char*>(bytes), count));
  return true;
}

bool TConnectionPoller::After(TWatched& watched, TServed served) {
  if (served.Next == TServed::snClose || stopping_) {
    Drop(watched);
    return false;
  }
  if (served.Next == TServed::snLinger) {
    StartLinger(watched);
    return false;
  }
  if (served.Next == TServed::snSend) {
    // Due at once: a worker goes on with it when the socket takes more.
    std::lock_guard<std::mutex> hold(lock_);
    watched.state = TWatched::wsDue;
    watched.sending = true;
    watched.due = TClock::now();
    watched.resume = std::move(served.Resume);
    Control(work_epoll_, EPOLL_CTL_MOD, watched.fd, kWritable, watched.id);
    return false;
  }
  if (served.Next == TServed::snHold) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      watched.state = TWatched::wsHeld;
      watched.due = TClock::now() + served.Delay;
      watched.resume = std::move(served.Resume);
      held_.push_back(&watched);
    }
    SignalEventFd(wake_);  // the watching thread's wait shortens to the new time
    return false;
  }
  watched.conn->SetConnTimeout(0);
  watched.answered = true;
  watched.since = TClock::now();
  watched.received = 0;
  if (served.ReceiptDue) watched.framer.ExpectReceipt();
  std::string pending = watched.conn->TakePending();
  return pending.empty() || Frame(watched, reinterpret_cast<const uint8_t*>(pending.data()), pending.size());
}

void TConnectionPoller::Claim(TWatched& watched) {
  std::vector<std::unique_ptr<TWatched>> closed;  // closed after the lock
  std::lock_guard<std::mutex> hold(lock_);
  if (watched.gone) return;
  if (!AddressRoom(watched.conn->Peer(), closed)) {
    watched.refusal = crAddressFull;
    ++counts_.Refused;
    return;
  }
  CountAddress(watched.conn->Peer(), 1);
  watched.counted = true;
}

void TConnectionPoller::Arm(TWatched& watched, uint32_t events) {
  std::lock_guard<std::mutex> hold(lock_);
  watched.state = TWatched::wsArmed;
  // Back from its answer, with no new request under way, it holds no place
  // in its address's count: its client waits for nothing.
  if (watched.counted && watched.answered && !watched.framer.Started()) {
    CountAddress(watched.conn->Peer(), -1);
    watched.counted = false;
  }
  // Armed again, it reports bytes that came meanwhile at once.
  Control(work_epoll_, EPOLL_CTL_MOD, watched.fd, events, watched.id);
}

void TConnectionPoller::StartLinger(TWatched& watched) {
  shutdown(watched.fd, SHUT_WR);
  watched.conn->SetConnTimeout(0);
  {
    std::lock_guard<std::mutex> hold(lock_);
    watched.lingering = true;
    ++lingering_;
    watched.since = TClock::now();
  }
  Arm(watched, kReadable);
}

std::unique_ptr<TConnectionPoller::TWatched> TConnectionPoller::Unlist(TWatched& watched) {
  auto it = watched_.find(watched.id);
  std::unique_ptr<TWatched> taken = std::move(it->second);
  watched_.erase(it);
  if (taken->refused) --refusing_;
  if (taken->lingering) --lingering_;
  if (taken->open) --open_;
  if (taken->counted) CountAddress(taken->conn->Peer(), -1);
  // An answer its client stopped taking: closed with a reset, since a close
  // would queue its end behind the unsent bytes, and the link would live on.
  if (taken->state == TWatched::wsDue && taken->sending) {
    const linger abort{1, 0};
    setsockopt(taken->fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  return taken;
}

void TConnectionPoller::Drop(TWatched& watched, const std::string& message) {
  std::unique_ptr<TWatched> taken;
  {
    std::lock_guard<std::mutex> hold(lock_);
    taken = Unlist(watched);
  }
  if (!message.empty()) failed_(taken->conn->Peer(), message);
}

}  // namespace kuv
