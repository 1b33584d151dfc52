#pragma once
// An eventfd that wakes a thread waiting in poll or epoll: made non-blocking
// and closed on exec; a signal adds one (the waiter reads the count, or, left
// unread, it stays readable).
namespace kuv {

// Raises the system's error when none can be made.
int NewEventFd();
void SignalEventFd(int eventFd);

}  // namespace kuv
