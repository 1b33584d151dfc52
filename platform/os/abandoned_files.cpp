#include "platform/os/abandoned_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/os/file_names.h"
#include "platform/os/threads.h"

namespace kuv {

namespace {

constexpr size_t kHexDigits = 16;

bool IsHex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Removes the file when it is a file of this user that no process holds locked.
void RemoveWhenUnheld(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    ::unlink(path.c_str());
  ::close(fd);
}

}  // namespace

std::optional<uint32_t> OwnerProcessOf(std::string_view name, std::string_view prefix, char separator,
                                       std::string_view suffix) {
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  size_t digits = 0;
  while (digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0 || name[0] == '0' || name.size() != digits + 1 + kHexDigits || name[digits] != separator ||
      !IsHex(name.substr(digits + 1)))
    return std::nullopt;
  uint64_t pid = 0;
  for (char c : name.substr(0, digits)) pid = pid * 10 + static_cast<uint64_t>(c - '0');
  if (pid > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(pid);
}

void RemoveAbandonedFiles(const std::string& folder, std::string_view prefix, char separator,
                          std::string_view suffix) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  std::string base = IncludeTrailingPathDelimiter(folder);
  uint32_t self = GetCurrentProcessId();
  while (const dirent* entry = ::readdir(dir.get())) {
    std::optional<uint32_t> pid = OwnerProcessOf(entry->d_name, prefix, separator, suffix);
    if (pid && *pid != self && !ProcessExists(*pid)) RemoveWhenUnheld(base + entry->d_name);
  }
}

}  // namespace kuv
