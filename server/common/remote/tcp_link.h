#pragma once
// One TCP socket with the connection layer's results (custom_conn.h): reads
// and writes wait at most the time given, a link the peer closed or reset
// reads and writes as kConnBroken. Sockets are close-on-exec and never
// raise SIGPIPE.
#include <cstdint>
#include <string>

#include "server/common/remote/server_address.h"

namespace kuv {

class TTcpLink {
 public:
  TTcpLink() = default;
  explicit TTcpLink(int fd) : fd_(fd) {}  // takes over a connected socket
  ~TTcpLink() { Close(); }
  TTcpLink(TTcpLink&& other) noexcept;
  TTcpLink& operator=(TTcpLink&& other) noexcept;
  TTcpLink(const TTcpLink&) = delete;
  TTcpLink& operator=(const TTcpLink&) = delete;

  // A link to the address, or a closed link with the reason in error.
  static TTcpLink Connect(const TServerAddress& address, uint32_t timeoutMs, std::string& error);

  bool IsOpen() const { return fd_ >= 0; }
  int Handle() const { return fd_; }
  void Close();

  int64_t Read(void* buffer, int64_t count, uint32_t timeoutMs);
  int64_t Write(const void* buffer, int64_t count, uint32_t timeoutMs);
  // Open, not closed or reset by the peer, and nothing unread waiting.
  bool Idle() const;

 private:
  // One send that does not wait: the bytes taken, 0 when the socket is full.
  int64_t SendNow(const void* buffer, int64_t count);

  int fd_ = -1;
};

}  // namespace kuv
