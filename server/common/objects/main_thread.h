#pragma once
// The program's main thread and the process-wide queue of calls that other
// threads hand to it (the platform's Queue and Synchronize).
//
// Ownership: the queue is made on first use and its owner (the thread that
// runs the calls) is the thread that first asks for it. A program therefore
// calls SetMainThread() from its main thread at start-up, before it starts
// any other thread that may hand calls over; a library gets the same from
// its TLibrarySynchronizer. The owner runs the calls in CheckSynchronize.
//
// After every call handed over, the wake-up routine (none unless installed)
// is called, so that an owner sleeping somewhere else than in
// CheckSynchronize, such as a host's own loop, can be told.
#include <cstdint>
#include <functional>

#include "platform/controls/application.h"
#include "platform/os/main_thread_queue.h"

namespace kuv {

using TWakeMainThreadProc = void (*)();

TMainThreadQueue& MainThreadQueue();
// The calling thread becomes the main thread (the queue's owner).
void SetMainThread();
bool IsMainThread();

TWakeMainThreadProc WakeMainThread();
// Installs the wake-up routine (nullptr: none); answers the one it replaces.
TWakeMainThreadProc SetWakeMainThread(TWakeMainThreadProc proc);

// Returns at once; fn runs later on the main thread.
void QueueToMainThread(std::function<void()> fn);
// Runs fn on the main thread and waits for it (at once on the main thread);
// an exception of fn is raised again here. Raises "Main thread queue closed"
// when the queue goes before fn ran.
void SynchronizeWithMainThread(std::function<void()> fn);
// Main thread only: waits up to timeoutMs for a call when none is queued,
// then runs what is queued; answers whether any ran.
bool CheckSynchronize(uint32_t timeoutMs = 0);

// ApplicationTerminated and SetApplicationTerminated (application.h): loops
// that process the main thread's calls while they wait stop waiting.

}  // namespace kuv
