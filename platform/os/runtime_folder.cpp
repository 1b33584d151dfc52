#include "platform/os/runtime_folder.h"

#include <unistd.h>

#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/object_names.h"
#include "platform/os/program_path.h"
#include "platform/os/temp_files.h"

namespace kuv {

namespace {
constexpr const char* kMemoryFolder = "/dev/shm/";
}  // namespace

std::string InstallationFolderName(const std::string& program_folder) {
  return "kuv-" + std::to_string(geteuid()) + "-" + NameHashHex(IncludeTrailingPathDelimiter(program_folder));
}

std::string RuntimeFolderOf(const std::string& program_folder) {
  if (DirectoryExists(kMemoryFolder)) return kMemoryFolder + InstallationFolderName(program_folder) + "/";
  return TempFolderOf(program_folder) + "runtime/";
}

std::string RuntimeFolder() {
  std::string folder = RuntimeFolderOf(ProgramFolder());
  if (!folder.starts_with(kMemoryFolder)) EnsurePrivateFolder(TempFolderOf(ProgramFolder()));
  EnsurePrivateFolder(folder);
  return folder;
}

}  // namespace kuv
