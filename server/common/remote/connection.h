#pragma once
// A client's connection to a server address: a TCP link with the transfer
// time-out the conversation sets. Reconnect drops the link and the next
// transfer opens a new one; a link that broke otherwise reads and writes as
// broken until then.
#include <cstdint>
#include <memory>
#include <string>

#include "server/common/remote/server_address.h"
#include "server/common/remote/tcp_link.h"

namespace kuv {

class TConnection {
 public:
  static constexpr int32_t kDefaultTimeout = 30000;
  static constexpr uint32_t kDefaultConnectTimeout = 5000;

  // Connects at once; nullptr when the address is bad or nothing answers
  // (the reason in error).
  static std::unique_ptr<TConnection> Open(const std::string& address, uint8_t mode, std::string& error);

  const std::string& Address() const { return address_; }
  uint8_t Mode() const { return mode_; }

  int64_t Read(void* buffer, int64_t count);
  int64_t Write(const void* buffer, int64_t count);
  int32_t SetTimeout(int32_t milliseconds);  // answers the previous one
  int32_t Timeout() const { return timeout_; }
  // Drops the link; the next transfer connects again, waiting at most
  // connectTimeoutMs (0: the default).
  void Reconnect(int32_t connectTimeoutMs);
  bool Idle() const { return link_.Idle(); }
  // Whether the link is open, asked of this process alone (no system call).
  bool LinkOpen() const { return link_.IsOpen(); }

 private:
  TConnection(std::string address, TServerAddress server, uint8_t mode)
      : address_(std::move(address)), server_(std::move(server)), mode_(mode) {}
  bool EnsureLink();

  std::string address_;
  TServerAddress server_;
  uint8_t mode_;
  TTcpLink link_;
  int32_t timeout_ = kDefaultTimeout;
  uint32_t connectTimeout_ = kDefaultConnectTimeout;
  bool reopen_ = false;
};

}  // namespace kuv
