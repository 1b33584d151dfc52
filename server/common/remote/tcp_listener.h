#pragma once
// The server side of the connection layer: a listening TCP socket (on
// 127.0.0.1 unless told otherwise) and the stream over each connection it
// accepts.
#include <cstdint>
#include <memory>
#include <string>

#include "server/common/remote/custom_conn.h"
#include "server/common/remote/tcp_link.h"

namespace kuv {

// An accepted connection. Reconnect drops the link (the client has to
// connect again); Lock and Unlock do nothing. Bytes that a server read from
// it ahead of the conversation (pending) are read before the link's.
class TServerConn : public TCustomConn {
 public:
  explicit TServerConn(TTcpLink link, std::string peer) : link_(std::move(link)), peer_(std::move(peer)) {}

  int64_t Read(void* buffer, int64_t count) override { return ReadOnceUnread(buffer, count, 1); }
  // One read whose wait ends once lowWater bytes are unread (at its
  // time-out: with fewer); the socket keeps that low water until the next
  // read or Watchable.
  int64_t ReadOnceUnread(void* buffer, int64_t count, int32_t lowWater);
  // Any byte makes the socket ready again, as the poller needs it.
  void Watchable() { link_.SetReceiveLowWater(1); }
  int64_t Write(const void* buffer, int64_t count) override;
  void Reconnect(int32_t) override { link_.Close(); }
  int32_t SetConnTimeout(int32_t milliseconds) override;
  void Lock() override {}
  void Unlock() override {}
  void Disconnect() override { link_.Close(); }
  const std::string& Peer() const { return peer_; }  // the client's address
  int Handle() const { return link_.Handle(); }
  void SetPending(std::string bytes) {
    pending_ = std::move(bytes);
    pending_pos_ = 0;
  }
  // The pending bytes not read yet, given up.
  std::string TakePending();

 private:
  TTcpLink link_;
  std::string peer_;
  std::string pending_;
  size_t pending_pos_ = 0;
  int32_t timeout_ = 30000;
};

class TTcpListener {
 public:
  // Listens on host:port (port 0: one the system picks); raises with the
  // address when it cannot.
  explicit TTcpListener(uint16_t port, const std::string& host = "127.0.0.1");
  ~TTcpListener();
  TTcpListener(const TTcpListener&) = delete;
  TTcpListener& operator=(const TTcpListener&) = delete;

  uint16_t Port() const { return port_; }
  int Handle() const { return fd_; }
  // The next connection, or nullptr when none came within timeoutMs (or
  // accepting failed: errno tells).
  std::unique_ptr<TServerConn> Accept(uint32_t timeoutMs);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace kuv
