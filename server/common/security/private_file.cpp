/*
 * Opens a file, checks its type, owner and mode on the open descriptor, and only then reads it.
 * The open itself already turns away links and missing files.
 */
#include "server/common/security/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

[[noreturn]] void RefuseNotPrivate(const std::string& path, const std::string& what) {
  throw Exception(what + " " + path +
                  std::string(" deve ser um arquivo comum do usuário que roda o programa, privado ao dono: "
                              "use o modo 0600"_w));
}

// The mask covers the six group and other bits: 0640 leaves 0040 and fails, while 0600 and 0400
// leave 0.
bool IsPrivate(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// O_NOFOLLOW refuses a link; O_NONBLOCK keeps a FIFO from holding the open.
int OpenPrivate(const std::string& path, const std::string& what) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd >= 0) return fd;
  if (errno == ENOENT) throw Exception(what + " " + path + std::string(" não encontrado"_w));
  // With O_NOFOLLOW a link as the last part of path fails with ELOOP, so it gets the same message
  // as a file with too wide a mode.
  if (errno == ELOOP) RefuseNotPrivate(path, what);
  RaiseLastOSError(what + " " + path);
}

}  // namespace

std::string ReadPrivateFile(const std::string& path, const std::string& what) {
  const int fd = OpenPrivate(path, what);
  struct stat st {};
  try {
    if (fstat(fd, &st) != 0) RaiseLastOSError(what + " " + path);
    if (!IsPrivate(st)) RefuseNotPrivate(path, what);
    std::string bytes = ReadToEnd(fd, path);
    close(fd);
    return bytes;
  } catch (...) {
    // No object owns fd, so every throw above has to pass here to close it.
    close(fd);
    throw;
  }
}

}  // namespace kuv
