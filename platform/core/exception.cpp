#include "platform/core/exception.h"

#include <cerrno>
#include <cstring>

namespace kuv {

void Exception::ReplaceInMessage(const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = message_.find(from); at != std::string::npos; at = message_.find(from, at + to.size()))
    message_.replace(at, from.size(), to);
}

void RaiseLastOSError(const std::string& what) {
  int err = errno;
  throw Exception(what + ": " + std::strerror(err));
}

}  // namespace kuv
