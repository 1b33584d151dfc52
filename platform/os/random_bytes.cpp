#include "platform/os/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "platform/core/exception.h"

namespace kuv {

void RandomBytes(void* buffer, std::size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  // One read gives at most 32 MB, and a signal may cut a long one short.
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = getrandom(bytes + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseLastOSError("getrandom");
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace kuv
