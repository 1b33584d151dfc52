#pragma once
// The client's connection stream: a TCustomConn over a connection of the
// connection layer (connection_pool.h), used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "server/common/remote/connection.h"
#include "server/common/remote/custom_conn.h"

namespace kuv {

class TClientConn : public TCustomConn {
 public:
  static constexpr uint8_t kModeCall = 0;     // method calls and file transfers
  static constexpr uint8_t kModeLocator = 1;  // queries to a locator server

  // Raises "Não foi possível contectar a <address>" when no connection can be made.
  TClientConn(const std::string& address, uint8_t mode);
  ~TClientConn() override;

  int64_t Read(void* buffer, int64_t count) override;         // 0 without a connection
  int64_t Write(const void* buffer, int64_t count) override;  // 0 without a connection
  void Reconnect(int32_t value) override;
  int32_t SetConnTimeout(int32_t milliseconds) override;  // 0 without a connection
  void Lock() override {}
  void Unlock() override {}
  bool Connected() override { return true; }
  void Disconnect() override;  // hands the connection back

 private:
  std::unique_ptr<TConnection> connection_;
  // The link was found idle (taken from the pool) or made a moment ago and
  // nothing has gone over it since: a test of it answers without a poll.
  bool checked_ = true;
};

}  // namespace kuv
