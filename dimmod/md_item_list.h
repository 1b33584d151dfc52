#pragma once
// The owning lists of the model's small records: items made by the list,
// appended, answered by index.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/exception.h"

namespace kuv::MDModel {

// Raises "List index out of bounds (<index>)" outside 0..count-1.
inline size_t CheckedIndex(int index, int count) {
  if (index < 0 || index >= count) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return static_cast<size_t>(index);
}

template <class T>
class TItemList {
 public:
  template <class... Args>
  T& AddItem(Args&&... args) {
    return *items_.emplace_back(std::make_unique<T>(std::forward<Args>(args)...));
  }
  int Count() const { return static_cast<int>(items_.size()); }
  T& Item(int index) const { return *items_[CheckedIndex(index, Count())]; }
  void Clear() { items_.clear(); }
  template <class Pred>
  void RemoveIf(Pred pred) {
    std::erase_if(items_, [&](const std::unique_ptr<T>& item) { return pred(*item); });
  }
  template <class Pred>
  T* FindIf(Pred pred) const {
    for (const auto& item : items_)
      if (pred(*item)) return item.get();
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace kuv::MDModel
