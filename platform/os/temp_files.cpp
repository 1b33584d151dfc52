#include "platform/os/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/object_names.h"
#include "platform/os/program_path.h"
#include "platform/os/runtime_folder.h"

namespace kuv {

void EnsurePrivateFolder(const std::string& folder) {
  std::string path = ExcludeTrailingPathDelimiter(folder);
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) RaiseLastOSError("Cannot create folder " + path);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) RaiseLastOSError("Cannot examine folder " + path);
  // Another user could have made the folder (or a link) first in a shared place.
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
    throw Exception("Folder " + path + " is not a private folder of this user");
}

std::string TempFolderOf(const std::string& program_folder) {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  return IncludeTrailingPathDelimiter(root) + InstallationFolderName(program_folder) + "/";
}

std::string TempFolder() {
  std::string folder = TempFolderOf(ProgramFolder());
  EnsurePrivateFolder(folder);
  return folder;
}

namespace {
std::string NewFileNameIn(const std::string& folder, std::string_view prefix) {
  for (;;) {
    std::string name = folder + std::string(prefix) + RandomHex() + ".tmp";
    struct stat st;
    if (lstat(name.c_str(), &st) == 0) continue;
    if (errno == ENOENT) return name;
    RaiseLastOSError("Cannot examine " + name);
  }
}
}  // namespace

std::string NewTempFileName(std::string_view prefix) { return NewFileNameIn(TempFolder(), prefix); }

TTempFile CreateTempFile(std::string_view prefix) { return CreateTempFileIn(TempFolder(), prefix); }

TTempFile CreateTempFileIn(const std::string& folder, std::string_view prefix) {
  const std::string base = IncludeTrailingPathDelimiter(folder);
  for (;;) {
    std::string name = NewFileNameIn(base, prefix);
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) return TTempFile{name, std::make_unique<THandleStream>(fd, true)};
    if (errno != EEXIST) RaiseLastOSError("Cannot create temporary file " + name);
  }
}

}  // namespace kuv
