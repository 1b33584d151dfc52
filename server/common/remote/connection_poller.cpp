#include "server/common/remote/connection_poller.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/custom_conn.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {
// How often deadlines are looked at.
constexpr int kSweepMs = 250;
// Connections beyond the cap that are answered with the refusal; more are closed at once.
constexpr int32_t kMaxRefusing = 64;
// What one read takes; a connection reads at most this many times per turn,
// so that one fast sender does not keep the others waiting.
constexpr size_t kReadPiece = 65536;
constexpr int kReadsPerTurn = 16;
constexpr int kMaxEvents = 256;
// After a failed accept (out of descriptors) the listener rests this long.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

std::string Seconds(int32_t ms) { return std::to_string((ms + 999) / 1000) + " s"; }
}  // namespace

struct TConnectionPoller::TWatched {
  TWatched(std::unique_ptr<TServerConn> c, TRequestLimits limits, bool answered, TConnRefusal refusal)
      : conn(std::move(c)), framer(limits), answered(answered), refusal(refusal), refused(refusal != crNone) {}
  // No request under way: the connection may be closed to make room.
  bool Idle() const { return !refused && !framer.Started(); }
  std::unique_ptr<TServerConn> conn;
  TRequestFramer framer;
  bool answered;  // back from an answer: idle until its next request
  TConnRefusal refusal;
  bool refused;  // taken without room
  TClock::time_point since = TClock::now();  // watched since, or the request's first byte
  int64_t received = 0;                      // bytes of the request so far
};

TConnectionPoller::TConnectionPoller(TTcpListener& listener, TPollerSettings settings, TDeliver deliver, TFailed failed)
    : listener_(listener), settings_(settings), deliver_(std::move(deliver)), failed_(std::move(failed)) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) RaiseLastOSError("epoll_create1");
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    close(epoll_);
    RaiseLastOSError("eventfd");
  }
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = wake_;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
  e.data.fd = listener_.Handle();
  epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_.Handle(), &e);
  thread_ = std::thread([this] { Loop(); });
}

TConnectionPoller::~TConnectionPoller() {
  Stop();
  close(wake_);
  close(epoll_);
}

void TConnectionPoller::Stop() {
  if (stopping_.exchange(true)) return;
  uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
  thread_.join();
  watched_.clear();
  std::lock_guard<std::mutex> hold(lock_);
  returned_.clear();
  deferred_.clear();
}

TPollerCounts TConnectionPoller::Counts() const {
  std::lock_guard<std::mutex> hold(lock_);
  return counts_;
}

void TConnectionPoller::Return(std::unique_ptr<TServerConn> conn, bool receiptDue) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    returned_.push_back({std::move(conn), receiptDue});
  }
  uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
}

void TConnectionPoller::Release(const std::string& peer) {
  std::lock_guard<std::mutex> hold(lock_);
  CountAddress(peer, -1);
  --open_;
}

void TConnectionPoller::CountAddress(const std::string& peer, int32_t change) {
  auto it = per_address_.try_emplace(peer, 0).first;
  it->second += change;
  if (it->second <= 0) per_address_.erase(it);
}

TConnRefusal TConnectionPoller::Admit(const std::string& peer) {
  if (settings_.MaxConnectionsPerAddress > 0) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = per_address_.find(peer);
    if (it != per_address_.end() && it->second >= settings_.MaxConnectionsPerAddress) return crAddressFull;
  }
  if (open_ < settings_.MaxConnections || EvictIdlest()) return crNone;
  return crServerFull;
}

bool TConnectionPoller::EvictIdlest() {
  TWatched* idlest = nullptr;
  for (auto& [fd, watched] : watched_)
    if (watched->Idle() && (!idlest || watched->since < idlest->since)) idlest = watched.get();
  if (!idlest) return false;
  Drop(*idlest, std::string("encerrada para dar lugar a uma nova conexão ([SERVER] MAX_CONNECTIONS)"_w));
  std::lock_guard<std::mutex> hold(lock_);
  ++counts_.Evicted;
  return true;
}

void TConnectionPoller::Defer(std::unique_ptr<TServerConn> conn, std::chrono::milliseconds delay, TResume resume) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    deferred_.push_back({TClock::now() + delay, std::move(conn), std::move(resume)});
  }
  uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);  // the loop's wait shortens to the new time
}

int TConnectionPoller::ResumeDue(TClock::time_point now, int maxWait) {
  std::vector<TDeferred> due;
  auto next = now + std::chrono::milliseconds(maxWait);
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto split = std::partition(deferred_.begin(), deferred_.end(), [&](const TDeferred& d) { return d.Due > now; });
    std::move(split, deferred_.end(), std::back_inserter(due));
    deferred_.erase(split, deferred_.end());
    for (const TDeferred& d : deferred_) next = std::min(next, d.Due);
  }
  for (TDeferred& d : due) d.Resume(std::move(d.Conn));
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

void TConnectionPoller::Loop() {
  epoll_event events[kMaxEvents];
  TClock::time_point next_sweep = TClock::now();
  int wait = kSweepMs;
  while (!stopping_) {
    int n = epoll_wait(epoll_, events, kMaxEvents, wait);
    for (int i = 0; i < n && !stopping_; ++i) {
      int fd = events[i].data.fd;
      if (fd == wake_) {
        uint64_t count;
        (void)!read(wake_, &count, sizeof count);
        TakeReturned();
      } else if (fd == listener_.Handle()) {
        AcceptAll();
      } else {
        ReadFrom(fd);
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
  for (int i = 0; i < kMaxEvents; ++i) {
    errno = 0;
    std::unique_ptr<TServerConn> conn = listener_.Accept(0);
    if (!conn) {
      // Nothing more waits, or the process is out of descriptors: the
      // listener rests a moment instead of waking this thread at once again.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        epoll_event e{};
        e.data.fd = listener_.Handle();
        epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_.Handle(), &e);
        accept_paused_until_ = TClock::now() + kAcceptPause;
      }
      return;
    }
    const TConnRefusal refusal = Admit(conn->Peer());
    const bool refused = refusal != crNone;
    {
      std::lock_guard<std::mutex> hold(lock_);
      ++counts_.Accepted;
      if (refused) ++counts_.Refused;
      else CountAddress(conn->Peer(), 1);
    }
    if (refused && refusing_ >= kMaxRefusing) continue;  // closed as it goes
    if (refused) ++refusing_;
    else ++open_;
    Watch(std::make_unique<TWatched>(std::move(conn), settings_.Limits, false, refusal));
  }
}

void TConnectionPoller::TakeReturned() {
  std::vector<TReturned> back;
  {
    std::lock_guard<std::mutex> hold(lock_);
    back.swap(returned_);
  }
  for (TReturned& r : back) {
    auto watched = std::make_unique<TWatched>(std::move(r.Conn), settings_.Limits, true, crNone);
    if (r.ReceiptDue) watched->framer.ExpectReceipt();
    Watch(std::move(watched));
  }
}

void TConnectionPoller::Watch(std::unique_ptr<TWatched> watched) {
  TWatched& w = *watched;
  w.conn->SetConnTimeout(0);  // reads here never wait
  int fd = w.conn->Handle();
  epoll_event e{};
  e.events = EPOLLIN | EPOLLRDHUP;
  e.data.fd = fd;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) {
    if (!w.refused) Release(w.conn->Peer());
    else --refusing_;
    return;
  }
  watched_.emplace(fd, std::move(watched));
  // Bytes read ahead while the last answer was given may hold the next request.
  std::string pending = w.conn->TakePending();
  if (!pending.empty()) Frame(w, reinterpret_cast<const uint8_t*>(pending.data()), pending.size());
}

void TConnectionPoller::ReadFrom(int fd) {
  uint8_t buffer[kReadPiece];
  for (int i = 0; i < kReadsPerTurn; ++i) {
    auto it = watched_.find(fd);
    if (it == watched_.end()) return;  // handed on or dropped
    TWatched& watched = *it->second;
    int64_t n = watched.conn->Read(buffer, kReadPiece);
    if (n == kConnTimedOut) return;  // nothing more for now
    if (n <= 0) {
      // Closed by the client: between requests that is the end of it.
      return Drop(watched, watched.framer.Started() ? std::string(kNoConnectionText) : std::string());
    }
    Frame(watched, buffer, static_cast<size_t>(n));
  }
}

void TConnectionPoller::Frame(TWatched& watched, const uint8_t* bytes, size_t count) {
  // A connection back from an answer gets its request's time from its first
  // byte (after the receipt); a new one has had it since it opened.
  const bool receiptDue = watched.framer.ReceiptDue();
  if (watched.answered && !watched.framer.Started() && !receiptDue) {
    watched.since = TClock::now();
    watched.received = 0;
  }
  size_t used;
  try {
    used = watched.framer.Feed(std::span(bytes, count));
  } catch (const std::exception& e) {
    return Drop(watched, e.what());
  }
  if (receiptDue && !watched.framer.ReceiptDue()) watched.since = TClock::now();  // idle from the receipt
  watched.received += static_cast<int64_t>(used);
  if (!watched.framer.Done()) return;
  TFramedRequest request = watched.framer.Take();
  if (request.Aborted) {  // the client dropped its request: the connection waits on
    watched.answered = true;
    watched.since = TClock::now();
    if (used < count) Frame(watched, bytes + used, count - used);
    return;
  }
  std::unique_ptr<TWatched> taken = Unwatch(watched);
  if (taken->refused) --refusing_;
  taken->conn->SetPending(std::string(reinterpret_cast<const char*>(bytes) + used, count - used));
  deliver_(std::move(taken->conn), std::move(request), taken->refusal);
}

TConnectionPoller::TClock::time_point TConnectionPoller::Deadline(const TWatched& watched) const {
  if (watched.framer.ReceiptDue()) return watched.since + std::chrono::milliseconds(settings_.ReceiptTimeout);
  if (watched.answered && !watched.framer.Started())
    return watched.since + std::chrono::milliseconds(settings_.IdleTimeout);
  auto allowance = std::chrono::milliseconds(settings_.RequestTimeout +
                                             watched.received * 1000 / std::max<int64_t>(settings_.MinRequestRate, 1));
  return watched.since + allowance;
}

void TConnectionPoller::Sweep(TClock::time_point now) {
  if (accept_paused_until_ != TClock::time_point{} && now >= accept_paused_until_) {
    accept_paused_until_ = {};
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = listener_.Handle();
    epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_.Handle(), &e);
  }
  std::vector<TWatched*> expired;
  for (auto& [fd, watched] : watched_)
    if (now >= Deadline(*watched)) expired.push_back(watched.get());
  for (TWatched* w : expired) {
    if (w->framer.ReceiptDue())
      Drop(*w, std::string("recibo da resposta não recebido em "_w) + Seconds(settings_.ReceiptTimeout));
    else if (w->framer.Started())
      Drop(*w, std::string("requisição incompleta após "_w) + Seconds(static_cast<int32_t>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(now - w->since).count())) +
                   " (" + std::to_string(w->received) + " bytes)");
    else if (w->answered)
      Drop(*w);
    else
      Drop(*w, std::string("nenhuma requisição em "_w) + Seconds(settings_.RequestTimeout));
  }
}

std::unique_ptr<TConnectionPoller::TWatched> TConnectionPoller::Unwatch(TWatched& watched) {
  int fd = watched.conn->Handle();
  epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  auto it = watched_.find(fd);
  std::unique_ptr<TWatched> taken = std::move(it->second);
  watched_.erase(it);
  return taken;
}

void TConnectionPoller::Drop(TWatched& watched, const std::string& message) {
  std::unique_ptr<TWatched> taken = Unwatch(watched);
  if (taken->refused) --refusing_;
  else Release(taken->conn->Peer());
  if (!message.empty()) failed_(taken->conn->Peer(), message);
}

}  // namespace kuv
