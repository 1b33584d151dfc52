/*
 * Wraps the POSIX calls on one file, reading and writing at given offsets without using a shared
 * file position. Open must succeed before the reading and writing methods are used; it also
 * records the path for error messages and the identity that IsAt compares. Two free functions
 * create a file exclusively and flush a folder.
 */
#include "server/common/security/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"

namespace kuv {

void TRegFile::Open(const std::string& path) {
  Close();
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) RaiseLastOSError("Cannot open file " + path);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    RaiseLastOSError("Cannot open file " + path);
  }
  // The members change only once both calls have succeeded; after a failure the object stays
  // closed, because Close has already run.
  fd_ = fd;
  path_ = path;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
}

void TRegFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second Close, such as the destructor's, do nothing instead of closing a number the
  // system may have given out again.
  fd_ = -1;
}

bool TRegFile::IsAt(const std::string& path) const {
  struct stat st;
  // A file renamed over path has another inode, so this turns false although the name is the same.
  return fd_ >= 0 && ::stat(path.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

std::string TRegFile::Read(uint64_t offset, size_t count) const {
  std::string bytes(count, '\0');
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd_, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseLastOSError("Cannot read file " + path_);
    // End of file: asking for 100 bytes where 30 remain returns 30, and the resize below drops the
    // unused zeros.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

void TRegFile::Write(uint64_t offset, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                         static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever.
    if (n <= 0) RaiseLastOSError("Cannot write file " + path_);
    done += static_cast<size_t>(n);
  }
}

uint64_t TRegFile::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) RaiseLastOSError("Cannot read file " + path_);
  return static_cast<uint64_t>(st.st_size);
}

void TRegFile::Truncate(uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) RaiseLastOSError("Cannot write file " + path_);
}

void TRegFile::Sync() {
  if (::fsync(fd_) != 0) RaiseLastOSError("Cannot write file " + path_);
}

bool CreateNewFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // O_EXCL tests and creates in one step, so of two processes creating the same path only one
    // gets true.
    if (errno == EEXIST) return false;
    RaiseLastOSError("Cannot create file " + path);
  }
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  // A short write counts as failure, and the file is removed so that a later call does not find it
  // as existing.
  if (!written) {
    ::unlink(path.c_str());
    RaiseLastOSError("Cannot write file " + path);
  }
  return true;
}

void SyncFolderOf(const std::string& path) {
  std::string folder = ExtractFilePath(path);
  // An empty folder means path has no folder part, so the current directory is flushed.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace kuv
