/*
 * Keeps one mutex-guarded list of factories for each of the two window kinds, both made from the
 * same class template. The public functions only forward to these lists: registering appends,
 * listing hands out a copy that callers can walk without the lock, and freeing empties the preview
 * list first, then the prompt list.
 */
#include "reports/model/md_ui_registry.h"

#include <mutex>

namespace kuv::Reports {

namespace {

template <class F>
class TUIRegistry {
 public:
  void Add(const std::string& name, IntfPtr<F> factory) {
    const std::lock_guard lock(mutex_);
    entries_.push_back({name, std::move(factory)});
  }
  std::vector<TUIRegistration<F>> Entries() {
    const std::lock_guard lock(mutex_);
    // The copy is complete before the lock's destructor runs.
    return entries_;
  }
  // The factories are released once the lock is let go (declared after
  // them), so that a factory's destructor may use the registry.
  void Clear() {
    std::vector<TUIRegistration<F>> released;
    const std::lock_guard lock(mutex_);
    released.swap(entries_);
  }

 private:
  std::mutex mutex_;
  std::vector<TUIRegistration<F>> entries_;
};

// A function-local static is built on first call, and C++ makes that thread-safe, so registration
// does not depend on initialisation order.
TUIRegistry<IMDPreviewUIFactory>& PreviewUIRegistry() {
  static TUIRegistry<IMDPreviewUIFactory> registry;
  return registry;
}

TUIRegistry<IMDPromptUIFactory>& PromptUIRegistry() {
  static TUIRegistry<IMDPromptUIFactory> registry;
  return registry;
}

}  // namespace

void RegisterPreviewUI(const std::string& name, IntfPtr<IMDPreviewUIFactory> factory) {
  PreviewUIRegistry().Add(name, std::move(factory));
}

void RegisterPromptUI(const std::string& name, IntfPtr<IMDPromptUIFactory> factory) {
  PromptUIRegistry().Add(name, std::move(factory));
}

std::vector<TPreviewUIReg> PreviewUIs() { return PreviewUIRegistry().Entries(); }
std::vector<TPromptUIReg> PromptUIs() { return PromptUIRegistry().Entries(); }

void FreeUIRegistries() {
  PreviewUIRegistry().Clear();
  PromptUIRegistry().Clear();
}

}  // namespace kuv::Reports
