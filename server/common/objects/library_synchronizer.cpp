#include "server/common/objects/library_synchronizer.h"

#include <atomic>

#include "platform/os/dyn_lib.h"

namespace kuv {

namespace {
std::atomic<TLibrarySynchronizer*> g_current{nullptr};
}  // namespace

TLibrarySynchronizer::TLibrarySynchronizer(TPostToHostProc postToHost)
    : post_to_host_(postToHost), saved_wake_(nullptr), previous_(nullptr) {
  SetMainThread();
  previous_ = g_current.exchange(this);
  saved_wake_ = SetWakeMainThread(&TLibrarySynchronizer::Wake);
}

TLibrarySynchronizer::~TLibrarySynchronizer() {
  SetWakeMainThread(saved_wake_);
  g_current.store(previous_);
}

TLibrarySynchronizer* TLibrarySynchronizer::Current() { return g_current.load(); }

void TLibrarySynchronizer::Wake() {
  if (TLibrarySynchronizer* current = g_current.load()) current->post_to_host_(&TLibrarySynchronizer::RunQueuedCalls);
}

void TLibrarySynchronizer::RunQueuedCalls() { CheckSynchronize(0); }

std::unique_ptr<TLibrarySynchronizer> StartLibrarySynchronizer() {
  auto post = reinterpret_cast<TPostToHostProc>(FindProgramSymbol(kPostToMainThreadExport));
  return post ? std::make_unique<TLibrarySynchronizer>(post) : nullptr;
}

}  // namespace kuv
