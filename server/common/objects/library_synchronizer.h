#pragma once
// TLibrarySynchronizer: lets the calls that a library's threads hand to its
// main thread (main_thread.h) run although the library does not own the
// host's main loop. Each library links its own copy of the framework, so its
// queue is its own and nothing in the host runs it unasked.
//
// The host hands the library a routine that posts a call into the host's
// main loop (where a window library would post a message to a hidden
// window). Installing the synchronizer makes the calling thread (the host's
// main thread, where libraries are loaded) the library's main thread, saves
// the wake-up routine and the synchronizer installed before it, and installs
// a wake-up routine that posts "run the library's queued calls" through the
// host's routine. Freeing it restores both, so several synchronizers chain.
#include <memory>

#include "server/common/objects/main_thread.h"

namespace kuv {

extern "C" {
// Hands a call to the host's main loop; called on any thread. A host
// exports it under kPostToMainThreadExport.
using TPostToHostProc = void (*)(void (*call)());
}
inline constexpr const char* kPostToMainThreadExport = "kuvPostToMainThread";

class TLibrarySynchronizer {
 public:
  explicit TLibrarySynchronizer(TPostToHostProc postToHost);
  ~TLibrarySynchronizer();
  TLibrarySynchronizer(const TLibrarySynchronizer&) = delete;
  TLibrarySynchronizer& operator=(const TLibrarySynchronizer&) = delete;

  // The synchronizer installed last (nullptr when none).
  static TLibrarySynchronizer* Current();

 private:
  static void Wake();
  // What the posted call runs on the host's main thread.
  static void RunQueuedCalls();

  TPostToHostProc post_to_host_;
  TWakeMainThreadProc saved_wake_;
  TLibrarySynchronizer* previous_;
};

// A library's start-up, on the host's thread that loads it: the
// synchronizer over the routine the program exports, which the library
// keeps until it unloads; none when the program exports no such routine
// (the library's calls then run in CheckSynchronize only).
std::unique_ptr<TLibrarySynchronizer> StartLibrarySynchronizer();

}  // namespace kuv
