#pragma once
// Thread and process identities, the monotonic tick count and sleeping, as
// the platform names them.
#include <cstdint>
#include <mutex>

namespace kuv {

uint32_t GetCurrentThreadId();   // the kernel's thread id (gettid)
uint32_t GetCurrentProcessId();  // getpid
// Whether a process of that id runs (visible to this one, of any user).
bool ProcessExists(uint32_t pid);
uint64_t GetTickCount64();       // milliseconds of a monotonic clock
uint32_t GetTickCount();         // its low 32 bits (wraps after 49.7 days)
void Sleep(uint32_t milliseconds);

// The platform's critical section: re-entrant for the owning thread.
using TCriticalSection = std::recursive_mutex;

}  // namespace kuv
