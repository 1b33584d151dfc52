#pragma once
// TMulticastEvent: routines called in order, each with its own data.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace kuv {

class TMulticastEvent {
 public:
  using TRoutine = void (*)(void* data, void* sender, int32_t arg);

  void Add(TRoutine routine, void* data) { handlers_.emplace_back(routine, data); }
  // Removes the first pair equal in routine and data.
  void Remove(TRoutine routine, void* data) {
    auto found = std::find(handlers_.begin(), handlers_.end(), std::make_pair(routine, data));
    if (found != handlers_.end()) handlers_.erase(found);
  }
  void Fire(void* sender, int32_t arg) const {
    std::vector<std::pair<TRoutine, void*>> handlers = handlers_;
    for (const auto& [routine, data] : handlers) routine(data, sender, arg);
  }
  size_t Count() const { return handlers_.size(); }

 private:
  std::vector<std::pair<TRoutine, void*>> handlers_;
};

}  // namespace kuv
