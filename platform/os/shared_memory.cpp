#include "platform/os/shared_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/exception.h"
#include "platform/os/abandoned_files.h"
#include "platform/os/object_names.h"

namespace kuv {

namespace {
constexpr const char* kObjectFolder = "/dev/shm";  // where the C library keeps POSIX shm objects
constexpr std::size_t kMaxReadableName = 180;

std::string ObjectPrefix() { return "kuv." + std::to_string(geteuid()) + "."; }
}  // namespace

std::string TSharedMemory::ObjectName(const std::string& name) {
  return "/" + ObjectPrefix() + SafeObjectName(name, kMaxReadableName);
}

void TSharedMemory::RemoveAbandoned(const std::string& prefix) {
  RemoveAbandonedFiles(kObjectFolder, ObjectPrefix() + SafeObjectPrefix(prefix, kMaxReadableName), '-', "");
}

TSharedMemory::TSharedMemory(const std::string& name, std::size_t size) : name_(name), size_(size) {
  std::string object = ObjectName(name);
  // Owner-only (0600): stands in for the low-integrity security attributes
  // the original platform gave its mappings; see the header.
  fd_ = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  created_ = fd_ >= 0;
  if (!created_ && errno == EEXIST) fd_ = shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) RaiseLastOSError("Cannot open shared memory " + name);
  try {
    struct stat st;
    Hold();
    if (fstat(fd_, &st) != 0) RaiseLastOSError("Cannot examine shared memory " + name);
    // A creator may not have sized it yet; growing is what it would do too.
    if (static_cast<std::size_t>(st.st_size) < size && ftruncate(fd_, static_cast<off_t>(size)) != 0)
      RaiseLastOSError("Cannot size shared memory " + name);
    Map();
  } catch (...) {
    close(fd_);
    throw;
  }
}

// Marks the object in use by this process with a shared lock. An existing
// object that nobody holds was left by users that were killed: it is taken
// as new.
void TSharedMemory::Hold() {
  if (!created_ && flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    if (ftruncate(fd_, 0) != 0) RaiseLastOSError("Cannot clear shared memory " + name_);
    created_ = true;
  }
  while (flock(fd_, LOCK_SH) != 0)
    if (errno != EINTR) RaiseLastOSError("Cannot lock shared memory " + name_);
}

TSharedMemory::~TSharedMemory() {
  Unmap();
  close(fd_);
}

void* TSharedMemory::Map() {
  if (memory_ != nullptr) return memory_;
  void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) RaiseLastOSError("Cannot map shared memory " + name_);
  memory_ = p;
  return memory_;
}

void TSharedMemory::Unmap() {
  if (memory_ == nullptr) return;
  munmap(memory_, size_);
  memory_ = nullptr;
}

void TSharedMemory::Unlink() { Unlink(name_); }

void TSharedMemory::Unlink(const std::string& name) { shm_unlink(ObjectName(name).c_str()); }

}  // namespace kuv
