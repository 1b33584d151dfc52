/*
 * Compares the free space under a database file with a reserve, and recognises failure texts that
 * tell of a full disk.
 */
#include "host/datasource/disk_room.h"

#include <sys/statvfs.h>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"

namespace kuv {

void CheckRoomToWrite(const std::string& file, int64_t reserveBytes) {
  if (reserveBytes <= 0) return;
  struct statvfs disk {};
  const std::string at = FileExists(file) ? file : ExtractFilePath(file);
  if (statvfs(at.c_str(), &disk) != 0) return;  // the engine then tells what is wrong
  // Only less than the reserve refuses: 2048 free blocks of 4096 bytes are 8388608 bytes, which
  // still satisfies a reserve of 8 MB.
  if (static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize) < reserveBytes)
    throw Exception(std::string(kDiskFullText));
}

bool TellsADiskFull(std::string_view text) {
  return text.find(kDiskFullText) != std::string_view::npos || text.find("No space left on device") != std::string_view::npos;
}

}  // namespace kuv
