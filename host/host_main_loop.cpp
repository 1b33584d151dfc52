#include "host/host_main_loop.h"

#include <atomic>
#include <exception>
#include <iostream>
#include <thread>
#include <type_traits>

#include "platform/text/cp1252.h"
#include "server/common/objects/library_synchronizer.h"
#include "server/common/objects/main_thread.h"

extern "C" __attribute__((visibility("default"))) void kuvPostToMainThread(void (*call)()) {
  kuv::QueueToMainThread(call);
}

namespace kuv {

// The type the libraries look the export up with.
static_assert(std::is_same_v<decltype(&kuvPostToMainThread), TPostToHostProc>);

namespace {

constexpr uint32_t kWaitSlice = 100;  // ms; a posted call ends the wait at once

// Runs what is posted; answers false once nothing ran.
bool RunPostedCalls(uint32_t waitMs) {
  try {
    return CheckSynchronize(waitMs);
  } catch (const std::exception& e) {
    std::cerr << "kuvhost: " << Cp1252ToUtf8(e.what()) << "\n";
  } catch (...) {
    std::cerr << "kuvhost: a call posted to the main thread failed\n";
  }
  return true;
}

}  // namespace

void RunWithMainLoop(const std::function<void()>& work) {
  SetMainThread();
  std::atomic<bool> finished{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    finished = true;
    QueueToMainThread([] {});  // wakes the loop
  });
  while (!finished) RunPostedCalls(kWaitSlice);
  worker.join();
  while (RunPostedCalls(0)) {
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kuv
