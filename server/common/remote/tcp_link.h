#pragma once
// One TCP socket with the connection layer's results (custom_conn.h): reads
// and writes wait at most the time given, a link the peer closed or reset
// reads and writes as kConnBroken. Sockets are close-on-exec and never
// raise SIGPIPE. The socket blocks: a read that may wait waits in recv under
// the socket's receive time-out (one system call, not a poll and a recv);
// writes and reads that may not wait say so per call.
#include <cstdint>
#include <string>

#include "server/common/remote/server_address.h"

namespace kuv {

class TTcpLink {
 public:
  TTcpLink() = default;
  explicit TTcpLink(int fd);  // takes over a connected socket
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

  // A read that waits is woken only once lowWater bytes are unread in the
  // socket (those it took already do not count), or at the peer's close; at
  // its time-out it returns what it took.
  int64_t Read(void* buffer, int64_t count, uint32_t timeoutMs, int32_t lowWater = 1);
  int64_t Write(const void* buffer, int64_t count, uint32_t timeoutMs);
  // Open, not closed or reset by the peer, and nothing unread waiting.
  bool Idle() const;
  // The socket's low water as Read sets it (1: any byte). Readiness for
  // poll and epoll follows it too: a socket watched again is set back to 1.
  void SetReceiveLowWater(int32_t bytes);

 private:
  // One send that does not wait: the bytes taken, 0 when the socket is full.
  int64_t SendNow(const void* buffer, int64_t count);
  // One recv that waits at most timeoutMs (0: not at all); its result, with
  // errno when negative.
  int64_t ReceiveWaiting(void* buffer, int64_t count, uint32_t timeoutMs);

  int fd_ = -1;
  // The socket's receive time-out as last set (0: none), set again only when
  // a read asks for another.
  uint32_t receive_timeout_ = 0;
  int32_t receive_low_water_ = 1;  // as last set, the same way
};

}  // namespace kuv
