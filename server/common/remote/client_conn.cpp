#include "server/common/remote/client_conn.h"

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/connection_pool.h"

namespace kuv {

TClientConn::TClientConn(const std::string& address, uint8_t mode) {
  std::string error;
  connection_ = UseConn(address, mode, error);
  if (!connection_) throw Exception(std::string("Não foi possível contectar a "_w) + address);
}

TClientConn::~TClientConn() { Disconnect(); }

int64_t TClientConn::Read(void* buffer, int64_t count) {
  checked_ = false;
  return connection_ ? connection_->Read(buffer, count) : 0;
}

int64_t TClientConn::Write(const void* buffer, int64_t count) {
  if (count <= 0 && checked_ && connection_) return 0;  // the package's test before its first request
  checked_ = false;
  return connection_ ? connection_->Write(buffer, count) : 0;
}

void TClientConn::Reconnect(int32_t value) {
  checked_ = false;
  if (connection_) connection_->Reconnect(value);
}

int32_t TClientConn::SetConnTimeout(int32_t milliseconds) {
  return connection_ ? connection_->SetTimeout(milliseconds) : 0;
}

void TClientConn::Disconnect() { ReleaseConn(std::move(connection_)); }

}  // namespace kuv
