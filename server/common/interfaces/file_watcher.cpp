#include "server/common/interfaces/file_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <type_traits>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/debug_output.h"

namespace kuv {

namespace {

// Name and last-write changes of the folder's entries.
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_ONLYDIR;

// Set up before any code runs and never torn down, so every static destructor
// that releases the watcher can still take it (and nothing is left on the heap
// when a library holding it unloads).
constinit std::mutex g_watcher_lock;
static_assert(std::is_trivially_destructible_v<std::mutex>);

std::mutex& WatcherLock() { return g_watcher_lock; }
TFileWatcher* g_watcher = nullptr;
int g_watcher_uses = 0;

}  // namespace

// What the thread alone touches.
struct TFileWatcher::TState {
  int notify_fd = -1;
  std::map<int, std::string> folder_of_watch;
  std::map<std::string, int64_t> dates;  // remembered date per watched file

  ~TState() {
    if (notify_fd >= 0) ::close(notify_fd);
  }
};

int64_t FileDateOf(const std::string& path) {
  auto info = GetFileInfo(path);
  return info && !info->IsDirectory ? info->ModifiedNs : 0;
}

TFileWatcher::TFileWatcher() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wake_fd_ < 0) RaiseLastOSError("Cannot create the event of the file watcher");
  thread_ = std::thread([this] { Execute(); });
}

TFileWatcher::~TFileWatcher() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  Signal();
  thread_.join();
  ::close(wake_fd_);
}

void TFileWatcher::Watch(const std::string& path, const void* owner, int64_t knownDate, TCallback callback) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    items_.push_back(TItem{path, owner, knownDate, std::move(callback)});
  }
  Signal();
}

void TFileWatcher::Unwatch(const std::string& path, const void* owner) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const TItem& item) { return item.Owner == owner && AnsiSameText(item.Path, path); });
    if (it == items_.end()) return;
    items_.erase(it);
  }
  Signal();
}

std::string TFileWatcher::LastChanged() const {
  std::lock_guard<std::mutex> guard(lock_);
  return last_changed_;
}

void TFileWatcher::Signal() {
  uint64_t one = 1;
  while (::write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void TFileWatcher::Execute() {
  TState state;
  bool rebuild = true;
  while (true) {
    if (rebuild) Rebuild(state);
    rebuild = false;
    pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {state.notify_fd, POLLIN, 0}};
    if (::poll(fds, state.notify_fd >= 0 ? 2 : 1, -1) < 0) continue;  // EINTR
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      while (::read(wake_fd_, &count, sizeof count) > 0) {
      }
      std::lock_guard<std::mutex> guard(lock_);
      if (stopping_) return;
      rebuild = true;
      continue;
    }
    if (state.notify_fd < 0 || !(fds[1].revents & POLLIN)) continue;
    alignas(inotify_event) char buffer[16384];
    std::set<std::string> fired;
    for (ssize_t n; (n = ::read(state.notify_fd, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(p);
        auto folder = state.folder_of_watch.find(event->wd);
        if (folder != state.folder_of_watch.end()) fired.insert(folder->second);
        p += sizeof(inotify_event) + event->len;
      }
    }
    CheckFolders(state, std::vector<std::string>(fired.begin(), fired.end()));
  }
}

// Re-arms one watch per folder of the watched files and checks them all
// once, so that a change made before the watch was armed is not missed.
void TFileWatcher::Rebuild(TState& state) {
  if (state.notify_fd >= 0) ::close(state.notify_fd);
  state.notify_fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  state.folder_of_watch.clear();
  std::set<std::string> folders;
  std::map<std::string, int64_t> dates;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const TItem& item : items_) {
      folders.insert(ExtractFilePath(item.Path));
      auto known = state.dates.find(item.Path);
      dates.emplace(item.Path, known != state.dates.end() ? known->second : item.KnownDate);
    }
  }
  state.dates = std::move(dates);
  if (state.notify_fd < 0) {
    OutputDebugString("TFileWatcher.Execute error: cannot start inotify");
    return;
  }
  for (const std::string& folder : folders) {
    int wd = ::inotify_add_watch(state.notify_fd, folder.empty() ? "." : folder.c_str(), kFolderEvents);
    if (wd >= 0) state.folder_of_watch[wd] = folder;
  }
  CheckFolders(state, std::vector<std::string>(folders.begin(), folders.end()));
}

void TFileWatcher::CheckFolders(TState& state, const std::vector<std::string>& folders) {
  try {
    for (auto& [path, remembered] : state.dates) {
      if (!std::binary_search(folders.begin(), folders.end(), ExtractFilePath(path))) continue;
      int64_t date = FileDateOf(path);
      if (date == remembered) continue;
      remembered = date;
      std::lock_guard<std::mutex> guard(lock_);
      last_changed_ = path;
      for (const TItem& item : items_)
        if (item.Path == path) item.Callback();
    }
  } catch (const std::exception& e) {
    OutputDebugString(std::string("TFileWatcher.Execute error: ") + e.what());
  }
}

TFileWatcher& AcquireWatcher() {
  std::lock_guard<std::mutex> guard(WatcherLock());
  if (g_watcher_uses == 0) g_watcher = new TFileWatcher;
  ++g_watcher_uses;
  return *g_watcher;
}

void ReleaseWatcher() {
  std::lock_guard<std::mutex> guard(WatcherLock());
  if (g_watcher_uses == 0 || --g_watcher_uses > 0) return;
  delete g_watcher;
  g_watcher = nullptr;
}

}  // namespace kuv
