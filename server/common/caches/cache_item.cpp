#include "server/common/caches/cache_item.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/named_mutex.h"
#include "platform/os/threads.h"

namespace kuv {

// The plain-mode lock: the platform's critical section, with its holder kept
// so that a release by another thread raises instead of corrupting it.
struct TCacheItem::TSection {
  TCriticalSection section;
  std::atomic<std::thread::id> holder;
  int depth = 0;  // touched only by the holder
};

std::string TCacheItem::MutexName(const std::string& itemName) {
  std::string name = itemName;
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '\\' || c == ':'; }, '.');
  return "quillomar.handcache." + name;
}

TCacheItem::TCacheItem(const std::string& name, bool lockedMode) : name_(name), last_release_(GetTickCount64()) {
  if (!lockedMode) {
    section_ = std::make_unique<TSection>();
    return;
  }
  if (name.empty()) throw Exception("A TCacheItem must have a name to be used in locked mode.");
  mutex_ = std::make_unique<TMutex>(MutexName(name));
}

TCacheItem::~TCacheItem() { ReplaceHandle(NoHandle); }

int TCacheItem::AcquireUse() { return ++use_count_; }

int TCacheItem::ReleaseUse(THandle) { return --use_count_; }

void TCacheItem::Lock(uint32_t timeoutMs) {
  if (mutex_) {
    if (!mutex_->TryAcquire(timeoutMs))
      throw Exception("Could not aquire lock in TCacheItem.Lock. Timeout reached (5 mins) or system error.");
    return;
  }
  section_->section.lock();
  section_->holder = std::this_thread::get_id();
  ++section_->depth;
}

void TCacheItem::Unlock() {
  if (mutex_) {
    mutex_->Release();
    return;
  }
  if (section_->holder.load() != std::this_thread::get_id())
    throw Exception("The cache item " + name_ + " is not locked by this thread");
  if (--section_->depth == 0) section_->holder = std::thread::id();
  section_->section.unlock();
}

void TCacheItem::StampRelease() { last_release_ = GetTickCount64(); }

THandle TCacheItem::OpenFile(int flags) const {
  // Without waiting: opening a FIFO or a device could block for ever.
  THandle handle = ::open(LocalPath(name_).c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (handle < 0) RaiseLastOSError("Cannot open file \"" + name_ + "\"");
  struct stat st {};
  if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(handle);
    throw Exception("Cannot open file \"" + name_ + "\": not a regular file");
  }
  return handle;
}

void TCacheItem::ReplaceHandle(THandle newHandle) {
  if (handle_ != NoHandle) ::close(handle_);
  handle_ = newHandle;
}

}  // namespace kuv
