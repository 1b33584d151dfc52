/*
 * Throws errno's text, saving errno before building the message can change it.
 */
#include "platform/core/exception.h"

#include <cerrno>
#include <cstring>

namespace kuv {

void RaiseLastOSError(const std::string& what) {
  int err = errno;
  throw Exception(what + ": " + std::strerror(err));
}

}  // namespace kuv
