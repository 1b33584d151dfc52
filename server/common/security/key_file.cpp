#include "server/common/security/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/exception.h"
#include "platform/os/files.h"

namespace kuv {

void GenerateKeyFile(const std::string& path, unsigned bits) { WriteKeyFile(path, GenerateElGamalKey(bits)); }

void WriteKeyFile(const std::string& path, const TPublicKey& key) {
  WriteFileAtomic(path, PublicKeyToStr(key) + "\n", 0600);
}

std::string ReadKeyFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) RaiseLastOSError("Could not open key file " + path);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) {
    close(fd);
    throw Exception("Key file " + path + " must be a regular file private to its owner (mode 0600)");
  }
  std::string text;
  try {
    text = ReadToEnd(fd, path);
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace kuv
