#include "dimmod/md_destroy_notifier.h"

#include <algorithm>

namespace kuv::MDModel {

void TDestroyNotifierList::AddDestroyNotifier(TDestroyRoutine routine, void* data) {
  items_.push_back(std::make_unique<TDestroyNotifier>(routine, data));
}

void TDestroyNotifierList::RemoveDestroyNotifier(TDestroyRoutine routine, void* data) {
  auto found = std::find_if(items_.begin(), items_.end(), [&](const std::unique_ptr<TDestroyNotifier>& item) {
    return item->Routine == routine && item->Data == data;
  });
  if (found != items_.end()) items_.erase(found);
}

void TDestroyNotifierList::Run(void* destroyed) {
  // A routine may unregister itself: take the list over first.
  auto running = std::move(items_);
  items_.clear();
  for (const auto& item : running) item->Routine(item->Data, destroyed);
}

}  // namespace kuv::MDModel
