/*
 * Writes, checks, stamps and renames in that order, so the file under its own name changes in one
 * step at the end; a failure before that removes the temporary file and leaves the old one.
 */
#include "server/common/loader/file_install.h"

#include <sys/stat.h>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "server/common/loader/file_stamp.h"

namespace kuv {

namespace {

[[noreturn]] void RaiseInUse(const std::string& path) {
  throw Exception(std::string("O arquivo "_w) + path +
                  std::string(" foi atualizado, mas está sendo utilizado por algum programa.\r\n"
                              "Feche o programa e abra-o novamente.\r\n"
                              "Persistindo a mensagem reinicie o computador."_w));
}

// The replaced file's permissions, or 0644 for a new one.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  // The mask drops the file type and keeps the permission bits.
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

}  // namespace

bool InstallFile(const std::string& path, const std::function<void(TStream& out)>& write, uint32_t checksum,
                 std::optional<uint32_t> dosDateTime) {
  std::string tempName;
  int fd = -1;
  try {
    fd = CreateAtomicTempFile(path, ModeOf(path), tempName);
  } catch (const Exception&) {
    RaiseInUse(path);
  }
  try {
    {
      // The inner block ends the stream before the file is read back and stamped.
      THandleStream out(fd, true);
      write(out);
    }
    // Read back as written (the temporary file is open for writing only).
    if (checksum != 0 && FileChecksum(tempName) != checksum) {
      DeleteFile(tempName);
      return false;
    }
    // Done after the last write, which would move the time again, and before the rename, so
    // readers do not see a wrong age.
    if (dosDateTime) SetFileDosDateTime(tempName, *dosDateTime);
    if (!RenameFile(tempName, path)) RaiseInUse(path);
  } catch (...) {
    DeleteFile(tempName);
    throw;
  }
  return true;
}

}  // namespace kuv
