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
  TWatched(std::unique_ptr<TServerConn> c, TRequestLimits limits, bool answered, bool refused)
      : conn(std::move(c)), framer(limits), answered(answered), refused(refused) {}
  std::unique_ptr<TServerConn> conn;
  TRequestFramer framer;
  bool answered;  // back from an answer: idle until its next request
  bool refused;   // taken beyond the cap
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

void TConnectionPoller::Return(std::unique_ptr<TServerConn> conn) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    returned_.push_back(std::move(conn));
  }
  uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
}

void TConnectionPoller::Release() { --open_; }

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
    bool refused = open_ >= settings_.MaxConnections;
    {
      std::lock_guard<std::mutex> hold(lock_);
      ++counts_.Accepted;
      if (refused) ++counts_.Refused;
    }
    if (refused && refusing_ >= kMaxRefusing) continue;  // closed as it goes
    if (refused) ++refusing_;
    else ++open_;
    Watch(std::make_unique<TWatched>(std::move(conn), settings_.Limits, false, refused));
  }
}

void TConnectionPoller::TakeReturned() {
  std::vector<std::unique_ptr<TServerConn>> back;
  {
    std::lock_guard<std::mutex> hold(lock_);
    back.swap(returned_);
  }
  for (auto& conn : back) Watch(std::make_unique<TWatched>(std::move(conn), settings_.Limits, true, false));
}

void TConnectionPoller::Watch(std::unique_ptr<TWatched> watched) {
  TWatched& w = *watched;
  w.conn->SetConnTimeout(0);  // reads here never wait
  int fd = w.conn->Handle();
  epoll_event e{};
  e.events = EPOLLIN | EPOLLRDHUP;
  e.data.fd = fd;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) {
    if (!w.refused) --open_;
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
  // byte; a new one has had it since it opened.
  if (watched.answered && !watched.framer.Started()) {
    watched.since = TClock::now();
    watched.received = 0;
  }
  size_t used;
  try {
    used = watched.framer.Feed(std::span(bytes, count));
  } catch (const std::exception& e) {
    return Drop(watched, e.what());
  }
  watched.received += static_cast<int64_t>(used);
  if (!watched.framer.Done()) return;
  TFramedRequest request = watched.framer.Take();
  if (request.Aborted) {  // the client dropped its request: the connection waits on
    watched.answered = true;
    watched.since = TClock::now();
    if (used < count) Frame(watched, bytes + used, count - used);
    return;
  }
  bool refused = watched.refused;
  std::unique_ptr<TWatched> taken = Unwatch(watched);
  if (refused) --refusing_;
  taken->conn->SetPending(std::string(reinterpret_cast<const char*>(bytes) + used, count - used));
  deliver_(std::move(taken->conn), std::move(request), refused);
}

TConnectionPoller::TClock::time_point TConnectionPoller::Deadline(const TWatched& watched) const {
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
    if (w->framer.Started())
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
  else --open_;
  if (!message.empty()) failed_(taken->conn->Peer(), message);
}

}  // namespace kuv
