#include "server/common/remote/tcp_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/os/threads.h"
#include "server/common/remote/custom_conn.h"

namespace kuv {

namespace {

// Waits up to timeoutMs for events on fd; the revents, 0 on time-out, -1 on failure.
int WaitFor(int fd, short events, uint32_t timeoutMs) {
  pollfd p{fd, events, 0};
  uint64_t deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    uint64_t now = GetTickCount64();
    int wait = static_cast<int>(deadline > now ? std::min<uint64_t>(deadline - now, 0x7FFFFFFF) : 0);
    int rc = poll(&p, 1, wait);
    if (rc >= 0) return rc == 0 ? 0 : p.revents;
    if (errno != EINTR) return -1;
  }
}

// A non-blocking connect to one resolved address, waiting up to timeoutMs.
int ConnectOne(const addrinfo& ai, uint32_t timeoutMs, std::string& error) {
  int fd = socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  int rc = connect(fd, ai.ai_addr, ai.ai_addrlen);
  if (rc != 0 && errno == EINPROGRESS) {
    int events = WaitFor(fd, POLLOUT, timeoutMs);
    int soError = 0;
    socklen_t len = sizeof soError;
    if (events <= 0)
      soError = ETIMEDOUT;
    else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
      soError = errno;
    rc = soError == 0 ? 0 : -1;
    errno = soError;
  }
  if (rc != 0) {
    error = std::strerror(errno);
    close(fd);
    return -1;
  }
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // requests are written whole, then flushed
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  return fd;
}

}  // namespace

TTcpLink::TTcpLink(int fd) : fd_(fd) {
  // Reads that wait block in recv (see the header).
  int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

TTcpLink::TTcpLink(TTcpLink&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      receive_timeout_(std::exchange(other.receive_timeout_, 0)),
      receive_low_water_(std::exchange(other.receive_low_water_, 1)) {}

TTcpLink& TTcpLink::operator=(TTcpLink&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    receive_timeout_ = std::exchange(other.receive_timeout_, 0);
    receive_low_water_ = std::exchange(other.receive_low_water_, 1);
  }
  return *this;
}

void TTcpLink::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

TTcpLink TTcpLink::Connect(const TServerAddress& address, uint32_t timeoutMs, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(address.Host.c_str(), std::to_string(address.Port).c_str(), &hints, &found);
  if (rc != 0) {
    error = gai_strerror(rc);
    return TTcpLink();
  }
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
  for (const addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
    int fd = ConnectOne(*ai, timeoutMs, error);
    if (fd >= 0) return TTcpLink(fd);
  }
  return TTcpLink();
}

int64_t TTcpLink::Read(void* buffer, int64_t count, uint32_t timeoutMs, int32_t lowWater) {
  if (fd_ < 0) return kConnBroken;
  if (count <= 0) return 0;
  SetReceiveLowWater(lowWater);
  int64_t n = ReceiveWaiting(buffer, count, timeoutMs);
  if (n > 0) return n;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kConnTimedOut;
  return kConnBroken;  // closed by the peer, or reset
}

void TTcpLink::SetReceiveLowWater(int32_t bytes) {
  bytes = std::max(bytes, 1);
  if (fd_ < 0 || bytes == receive_low_water_) return;
  if (setsockopt(fd_, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0) receive_low_water_ = bytes;
}

int64_t TTcpLink::ReceiveWaiting(void* buffer, int64_t count, uint32_t timeoutMs) {
  const uint64_t deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    if (timeoutMs > 0 && timeoutMs != receive_timeout_) {
      timeval tv{static_cast<time_t>(timeoutMs / 1000), static_cast<suseconds_t>(timeoutMs % 1000 * 1000)};
      if (setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return -1;
      receive_timeout_ = timeoutMs;
    }
    ssize_t n = recv(fd_, buffer, static_cast<size_t>(count), timeoutMs > 0 ? 0 : MSG_DONTWAIT);
    if (n >= 0 || errno != EINTR) return n;
    // Interrupted: the rest of the time, no more.
    uint64_t now = GetTickCount64();
    if (timeoutMs > 0 && now >= deadline) {
      errno = EAGAIN;
      return -1;
    }
    if (timeoutMs > 0) timeoutMs = static_cast<uint32_t>(deadline - now);
  }
}

int64_t TTcpLink::Write(const void* buffer, int64_t count, uint32_t timeoutMs) {
  if (fd_ < 0) return kConnBroken;
  if (count <= 0) {
    pollfd p{fd_, POLLRDHUP, 0};
    int rc = poll(&p, 1, 0);
    return rc < 0 || (p.revents & (POLLERR | POLLHUP | POLLRDHUP)) != 0 ? kConnBroken : 0;
  }
  // The socket's buffer has room as a rule: the wait comes only when it is full.
  int64_t n = SendNow(buffer, count);
  if (n != 0) return n;
  int events = WaitFor(fd_, POLLOUT, timeoutMs);
  if (events == 0) return 0;
  if (events < 0 || (events & POLLERR) != 0) return kConnBroken;
  return SendNow(buffer, count);
}

int64_t TTcpLink::SendNow(const void* buffer, int64_t count) {
  ssize_t n;
  do {
    n = send(fd_, buffer, static_cast<size_t>(count), MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) return n;
  return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : kConnBroken;
}

bool TTcpLink::Idle() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, static_cast<short>(POLLIN | POLLRDHUP), 0};
  return poll(&p, 1, 0) == 0;
}

}  // namespace kuv
