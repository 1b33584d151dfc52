#pragma once
// Named mutexes shared between processes, in place of the platform's named
// mutex objects.
//
// Each name has a lock file in the lock folder: /dev/shm/kuv-<uid>/ (or
// TempFolder() + "locks/" where /dev/shm is missing), named after the mutex
// name with unsafe characters replaced plus a 64-bit hash of the full name,
// created mode 0600. Holding the mutex across processes is holding an
// exclusive flock() on that file; the kernel drops the lock when the holder's
// process ends, so a mutex held by a process that died is free again (the
// platform's "abandoned" mutex).
//
// Within a process all TMutex objects of one name share one state, as the
// platform's handles to one mutex object do: the mutex belongs to a thread,
// other threads wait for it, and the owning thread may acquire it again
// (each Acquire needs its Release). A TMutex is not carried across fork():
// the child makes its own.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kuv {

class TMutex {
 public:
  // Opens (creating when needed) the mutex of that name; no initial owner.
  explicit TMutex(const std::string& name);
  ~TMutex();
  TMutex(const TMutex&) = delete;
  TMutex& operator=(const TMutex&) = delete;

  static constexpr uint32_t Infinite = 0xFFFFFFFF;  // the platform's INFINITE

  void Acquire();                          // waits without limit
  // False when the time ran out; 0 just tries, Infinite waits without limit.
  bool TryAcquire(uint32_t milliseconds);
  void Release();                          // raises when the calling thread does not own it

  const std::string& Name() const { return name_; }
  // The lock file that stands for a mutex name (for tests and diagnostics).
  static std::string LockFileName(const std::string& name);

  struct State;

 private:
  std::string name_;
  std::shared_ptr<State> state_;
};

// Holds a TMutex for one scope.
class TMutexLock {
 public:
  explicit TMutexLock(TMutex& mutex) : mutex_(mutex) { mutex_.Acquire(); }
  // Takes over a mutex the thread already acquired (TryAcquire).
  TMutexLock(TMutex& mutex, std::adopt_lock_t) : mutex_(mutex) {}
  ~TMutexLock() { mutex_.Release(); }
  TMutexLock(const TMutexLock&) = delete;
  TMutexLock& operator=(const TMutexLock&) = delete;

 private:
  TMutex& mutex_;
};

}  // namespace kuv
