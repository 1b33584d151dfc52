#pragma once
// A raw client of the server tests: a plain socket on a loopback port, and
// what it sees of the server (bytes, a close).
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>

#include "server/common/remote/tcp_link.h"

namespace kuv::raw_client {

// A raw client socket on the server's port (closed when it cannot connect).
inline TTcpLink ConnectRaw(uint16_t port) {
  std::string error;
  return TTcpLink::Connect({"127.0.0.1", port}, 5000, error);
}

// Whether the server closes fd within timeoutMs; what came before is dropped.
inline bool AwaitClose(int fd, int timeoutMs) {
  char sink[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    ssize_t n = recv(fd, sink, sizeof sink, 0);
    if (n <= 0) return true;
  }
}

// Exactly count bytes from fd (fewer when it closes or 5 s pass without any).
inline std::string ReceiveRaw(int fd, size_t count) {
  std::string got;
  char buffer[4096];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

// Whether the server has closed fd (without waiting).
inline bool Closed(int fd) {
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  return poll(&p, 1, 0) > 0;
}

}  // namespace kuv::raw_client
