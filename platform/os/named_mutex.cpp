#include "platform/os/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/object_names.h"
#include "platform/os/temp_files.h"

namespace kuv {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

// The in-process side of one named mutex: which thread owns it and how
// often, and the descriptor whose flock() holds it against other processes.
struct TMutex::State {
  pid_t pid = getpid();
  int fd = -1;
  std::mutex lock;
  std::condition_variable freed;
  std::thread::id owner;
  uint32_t count = 0;
  ~State() {
    if (fd >= 0) close(fd);  // also drops the file lock
  }
};

namespace {
std::string LockFolder() {
  std::string folder = DirectoryExists("/dev/shm") ? "/dev/shm/kuv-" + std::to_string(geteuid()) + "/"
                                                   : TempFolder() + "locks/";
  EnsurePrivateFolder(folder);
  return folder;
}

std::shared_ptr<TMutex::State> OpenState(const std::string& name) {
  // Process-wide registry of the states by name; a state inherited through
  // fork() belongs to the parent and is replaced.
  static std::mutex registryLock;
  static std::map<std::string, std::weak_ptr<TMutex::State>> registry;
  std::lock_guard<std::mutex> guard(registryLock);
  std::shared_ptr<TMutex::State> state = registry[name].lock();
  if (state && state->pid == getpid()) return state;
  std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
  state = std::make_shared<TMutex::State>();
  std::string file = TMutex::LockFileName(name);
  state->fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (state->fd < 0) RaiseLastOSError("Cannot open the lock file of mutex " + name);
  registry[name] = state;
  return state;
}

// Takes the file lock, polling until the deadline when there is one.
bool LockFile(int fd, const Deadline& deadline, const std::string& name) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (flock(fd, deadline ? LOCK_EX | LOCK_NB : LOCK_EX) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) RaiseLastOSError("Cannot lock mutex " + name);
    Clock::time_point now = Clock::now();
    if (now >= *deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, *deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(10));
  }
}

// Caller holds s.lock.
void Disown(TMutex::State& s) {
  s.owner = std::thread::id();
  s.freed.notify_one();
}

bool Wait(TMutex::State& s, const Deadline& deadline, const std::string& name) {
  std::thread::id me = std::this_thread::get_id();
  std::unique_lock<std::mutex> lk(s.lock);
  if (s.owner == me) {
    ++s.count;
    return true;
  }
  auto isFree = [&s] { return s.owner == std::thread::id(); };
  if (!deadline) {
    s.freed.wait(lk, isFree);
  } else if (!s.freed.wait_until(lk, *deadline, isFree)) {
    return false;
  }
  s.owner = me;  // no other thread of this process touches the descriptor now
  lk.unlock();
  bool locked = false;
  try {
    locked = LockFile(s.fd, deadline, name);
  } catch (...) {
    lk.lock();
    Disown(s);
    throw;
  }
  lk.lock();
  if (!locked) {
    Disown(s);
    return false;
  }
  s.count = 1;
  return true;
}
}  // namespace

std::string TMutex::LockFileName(const std::string& name) {
  return LockFolder() + SafeObjectName(name, 100) + ".lock";
}

TMutex::TMutex(const std::string& name) : name_(name), state_(OpenState(name)) {}

TMutex::~TMutex() = default;

void TMutex::Acquire() { Wait(*state_, std::nullopt, name_); }

bool TMutex::TryAcquire(uint32_t milliseconds) {
  if (milliseconds == Infinite) {
    Acquire();
    return true;
  }
  return Wait(*state_, Clock::now() + std::chrono::milliseconds(milliseconds), name_);
}

void TMutex::Release() {
  State& s = *state_;
  std::lock_guard<std::mutex> lk(s.lock);
  if (s.owner != std::this_thread::get_id()) throw Exception("Mutex " + name_ + " is not owned by this thread");
  if (--s.count > 0) return;
  flock(s.fd, LOCK_UN);
  Disown(s);
}

}  // namespace kuv
