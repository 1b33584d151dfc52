#include "host/script/named_locks.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

struct TNamedLock {
  std::thread::id Owner;
  int Count = 0;
};

struct TNamedLockTable {
  std::mutex Guard;
  std::condition_variable Released;
  std::map<std::string, TNamedLock> Locks;  // by upper-case name; only those held
};

TNamedLockTable& LockTable() {
  static TNamedLockTable table;
  return table;
}

}  // namespace

void AcquireNamedLock(const std::string& name, std::chrono::milliseconds timeout) {
  TNamedLockTable& table = LockTable();
  const std::string key = AnsiUpperCase(name);
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> hold(table.Guard);
  auto free = [&] {
    auto it = table.Locks.find(key);
    return it == table.Locks.end() || it->second.Owner == self;
  };
  if (!table.Released.wait_for(hold, timeout, free))
    throw Exception("Tempo esgotado aguardando o bloqueio " + name);
  TNamedLock& lock = table.Locks[key];
  lock.Owner = self;
  ++lock.Count;
}

void ReleaseNamedLock(const std::string& name) {
  TNamedLockTable& table = LockTable();
  {
    std::lock_guard<std::mutex> hold(table.Guard);
    auto it = table.Locks.find(AnsiUpperCase(name));
    if (it == table.Locks.end() || --it->second.Count > 0) return;
    table.Locks.erase(it);
  }
  table.Released.notify_all();
}

}  // namespace kuv
