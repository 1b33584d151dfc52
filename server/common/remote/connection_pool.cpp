#include "server/common/remote/connection_pool.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// Addresses are case-insensitive (host names): the key holds one folded
// once per call, so that the map's comparisons are plain ones.
struct TPoolKey {
  TPoolKey(const std::string& address, uint8_t mode) : Address(UpperCaseAscii(address)), Mode(mode) {}
  std::string Address;
  uint8_t Mode;
  bool operator<(const TPoolKey& other) const {
    int order = Address.compare(other.Address);
    return order != 0 ? order < 0 : Mode < other.Mode;
  }
};

struct TConnPool {
  std::mutex lock;
  int32_t size = 0;
  std::map<TPoolKey, std::deque<std::unique_ptr<TConnection>>> idle;
};

TConnPool& Pool() {
  static TConnPool pool;
  return pool;
}

// The first kept connection for the key, taken out of the pool; none when none is kept.
std::unique_ptr<TConnection> TakeKept(const TPoolKey& key) {
  TConnPool& pool = Pool();
  std::lock_guard guard(pool.lock);
  auto it = pool.idle.find(key);
  if (it == pool.idle.end() || it->second.empty()) return nullptr;
  std::unique_ptr<TConnection> connection = std::move(it->second.front());
  it->second.pop_front();
  return connection;
}

// An idle kept connection for the key, dropping those the peer closed
// meanwhile. Whether one is idle is a system call, asked outside the pool's
// lock: every call of every thread takes that lock.
std::unique_ptr<TConnection> TakeIdle(const TPoolKey& key) {
  while (std::unique_ptr<TConnection> connection = TakeKept(key))
    if (connection->Idle()) return connection;
  return nullptr;
}

}  // namespace

std::unique_ptr<TConnection> UseConn(const std::string& address, uint8_t mode, std::string& error) {
  if (std::unique_ptr<TConnection> kept = TakeIdle({address, mode})) return kept;
  return TConnection::Open(address, mode, error);
}

void ReleaseConn(std::unique_ptr<TConnection> connection) {
  // Whether it is idle is asked when it is taken again: asking here too
  // would cost every pooled call a second poll.
  if (!connection || !connection->LinkOpen()) return;
  connection->SetTimeout(TConnection::kDefaultTimeout);
  TConnPool& pool = Pool();
  std::lock_guard guard(pool.lock);
  auto& kept = pool.idle[{connection->Address(), connection->Mode()}];
  if (static_cast<int32_t>(kept.size()) < pool.size) kept.push_back(std::move(connection));
}

void ConnSetPoolSize(int32_t size) {
  std::map<TPoolKey, std::deque<std::unique_ptr<TConnection>>> dropped;
  TConnPool& pool = Pool();
  std::lock_guard guard(pool.lock);
  pool.size = size > 0 ? size : 0;
  for (auto& [key, kept] : pool.idle)
    while (static_cast<int32_t>(kept.size()) > pool.size) {
      dropped[key].push_back(std::move(kept.back()));
      kept.pop_back();
    }
}

int32_t ConnPoolSize() {
  TConnPool& pool = Pool();
  std::lock_guard guard(pool.lock);
  return pool.size;
}

}  // namespace kuv
