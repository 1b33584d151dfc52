#include "server/common/remote/event_fd.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "platform/core/exception.h"

namespace kuv {

int NewEventFd() {
  int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) RaiseLastOSError("eventfd");
  return fd;
}

void SignalEventFd(int eventFd) {
  uint64_t one = 1;
  (void)!write(eventFd, &one, sizeof one);
}

}  // namespace kuv
