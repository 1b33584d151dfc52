#include "server/common/remote/tcp_listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/core/exception.h"
#include "server/common/remote/server_address.h"

namespace kuv {

int64_t TServerConn::ReadOnceUnread(void* buffer, int64_t count, int32_t lowWater) {
  if (pending_pos_ < pending_.size() && count > 0) {
    size_t n = std::min(pending_.size() - pending_pos_, static_cast<size_t>(count));
    std::memcpy(buffer, pending_.data() + pending_pos_, n);
    pending_pos_ += n;
    return static_cast<int64_t>(n);
  }
  return link_.Read(buffer, count, static_cast<uint32_t>(timeout_ > 0 ? timeout_ : 0), lowWater);
}

std::string TServerConn::TakePending() {
  std::string rest = pending_.substr(pending_pos_);
  pending_.clear();
  pending_pos_ = 0;
  return rest;
}

int64_t TServerConn::Write(const void* buffer, int64_t count) {
  return link_.Write(buffer, count, static_cast<uint32_t>(timeout_ > 0 ? timeout_ : 0));
}

int32_t TServerConn::SetConnTimeout(int32_t milliseconds) {
  int32_t previous = timeout_;
  timeout_ = milliseconds;
  return previous;
}

TTcpListener::TTcpListener(uint16_t port, const std::string& host) {
  std::string where = FormatServerAddress(host, port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) throw Exception("Cannot listen on " + where + ": " + gai_strerror(rc));
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
  fd_ = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) RaiseLastOSError("Cannot listen on " + where);
  int on = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (bind(fd_, found->ai_addr, found->ai_addrlen) != 0 || listen(fd_, SOMAXCONN) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    int error = errno;
    close(fd_);
    errno = error;
    RaiseLastOSError("Cannot listen on " + where);
  }
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

TTcpListener::~TTcpListener() { close(fd_); }

std::unique_ptr<TServerConn> TTcpListener::Accept(uint32_t timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  int rc;
  do {
    rc = poll(&p, 1, static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
  } while (rc < 0 && errno == EINTR);
  if (rc <= 0) return nullptr;
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  int fd = accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
  if (fd < 0) return nullptr;
  // Answers are written whole, then flushed: a short one must not wait for
  // the acknowledgement of the one before.
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  char host[NI_MAXHOST] = "";
  getnameinfo(reinterpret_cast<sockaddr*>(&peer), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
  return std::make_unique<TServerConn>(TTcpLink(fd), host);
}

}  // namespace kuv
