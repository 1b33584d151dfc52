#include "platform/os/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/exception.h"
#include "platform/os/abandoned_files.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_names.h"
#include "platform/os/object_names.h"
#include "platform/os/overwrite_file.h"
#include "platform/os/threads.h"

namespace kuv {

namespace {
bool StatIs(const std::string& path, mode_t kind) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// Closes a descriptor when it leaves scope.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RaiseLastOSError("Cannot write file " + path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void SyncFolder(const std::string& path) {
  std::string folder = ExtractFilePath(path);
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename is done; the folder flush only hastens its way to disk
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

bool FileExists(const std::string& path) { return StatIs(path, S_IFREG); }

bool DirectoryExists(const std::string& path) { return StatIs(path, S_IFDIR); }

bool ForceDirectories(const std::string& path, mode_t mode) {
  std::string folder = ExcludeTrailingPathDelimiter(path);
  if (folder.empty()) return false;
  for (std::size_t p = folder.find(PathDelim, 1);; p = folder.find(PathDelim, p + 1)) {
    std::string part = folder.substr(0, p);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    if (p == std::string::npos) break;
  }
  return DirectoryExists(folder);
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& oldName, const std::string& newName) {
  return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

std::optional<TFileInfo> GetFileInfo(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  TFileInfo info;
  info.Size = st.st_size;
  info.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  info.IsDirectory = S_ISDIR(st.st_mode);
  return info;
}

int64_t FileSize(const std::string& path) {
  auto info = GetFileInfo(path);
  return info ? info->Size : -1;
}

std::string ReadFileBytes(const std::string& path) {
  FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) RaiseLastOSError("Cannot open file " + path);
  return ReadToEnd(file.fd, path);
}

std::string ReadToEnd(int fd, const std::string& path) {
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseLastOSError("Cannot read file " + path);
    if (n == 0) return bytes;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
}

void WriteFileAtomic(const std::string& path, std::string_view bytes, std::optional<mode_t> mode) {
  WriteFileAtomicStreamed(path, [bytes](int fd, const std::string& temp) { WriteAll(fd, bytes, temp); }, mode);
}

void WriteFileAtomicStreamed(const std::string& path,
                             const std::function<void(int fd, const std::string& tempName)>& write,
                             std::optional<mode_t> mode) {
  struct stat old;
  if (!mode && ::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
  RemoveAbandonedTempFiles(path);  // of rewrites of this file that were killed
  std::string temp;
  int fd = CreateAtomicTempFile(path, mode.value_or(0644), temp);
  try {
    FdCloser closer{fd};
    if (mode && ::fchmod(fd, *mode) != 0) RaiseLastOSError("Cannot set the mode of file " + temp);
    write(fd, temp);
    if (::fsync(fd) != 0) RaiseLastOSError("Cannot write file " + temp);
    closer.fd = -1;
    if (::close(fd) != 0) RaiseLastOSError("Cannot write file " + temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) RaiseLastOSError("Cannot replace file " + path);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  SyncFolder(path);
}

void OverwriteFile(const std::string& path, std::string_view bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) RaiseLastOSError("Cannot create file " + path);
  FdCloser closer{fd};
  WriteAll(fd, bytes, path);
  // Cut to the new length, never to 0 first: ext4 flushes a file cut to 0
  // and written again when it is closed.
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) RaiseLastOSError("Cannot write file " + path);
  closer.fd = -1;
  if (::close(fd) != 0) RaiseLastOSError("Cannot write file " + path);
}

namespace {
std::string TempPrefix(const std::string& path) { return "." + ExtractFileName(path) + "."; }
}  // namespace

int CreateAtomicTempFile(const std::string& path, mode_t mode, std::string& name) {
  std::string prefix = ExtractFilePath(path) + TempPrefix(path) + std::to_string(GetCurrentProcessId()) + ".";
  int fd = -1;
  do {
    name = prefix + RandomHex() + ".tmp";
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  } while (fd < 0 && errno == EEXIST);
  if (fd < 0) RaiseLastOSError("Cannot create file " + name);
  ::flock(fd, LOCK_EX);  // new and unknown to any other process: never waits
  return fd;
}

void RemoveAbandonedTempFiles(const std::string& path) {
  std::string folder = ExtractFilePath(path);
  RemoveAbandonedFiles(folder.empty() ? "." : folder, TempPrefix(path), '.', ".tmp");
}

}  // namespace kuv
