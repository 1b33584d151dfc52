#pragma once
// TRecentByKey: the few latest values kept by key, the latest last. Taking a
// value removes it; keeping one replaces the value of its key and, when the
// list is full, lets the oldest go. Meant for a thread's own list of what its
// next call may use again (a list per thread: no lock).
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kuv {

template <class Value, size_t Most>
class TRecentByKey {
 public:
  std::optional<Value> Take(const std::string& key) {
    auto kept = std::ranges::find_if(items_, [&](const auto& item) { return item.first == key; });
    if (kept == items_.end()) return std::nullopt;
    std::optional<Value> value(std::move(kept->second));
    items_.erase(kept);
    return value;
  }

  void Keep(std::string key, Value value) {
    std::erase_if(items_, [&](const auto& item) { return item.first == key; });
    if (items_.size() == Most) items_.erase(items_.begin());
    items_.emplace_back(std::move(key), std::move(value));
  }

 private:
  std::vector<std::pair<std::string, Value>> items_;
};

}  // namespace kuv
