#pragma once
// TGmResourceList: the resources of one kind of a page list, in insertion
// order, each with a reference count at the same index (ReferenceCounts).
// The list owns its resources; a resource leaves it at its last Release.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/stream.h"

namespace kuv {

template <class T>
class TGmResourceList {
 public:
  TGmResourceList() = default;
  virtual ~TGmResourceList() = default;
  TGmResourceList(const TGmResourceList&) = delete;
  TGmResourceList& operator=(const TGmResourceList&) = delete;

  int32_t Count() const { return int32_t(items_.size()); }
  // nullptr for -1; any other index outside raises "List index out of bounds (<index>)".
  T* Item(int32_t index) const {
    if (index == -1) return nullptr;
    if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items_[size_t(index)].get();
  }
  const std::vector<int32_t>& ReferenceCounts() const { return counts_; }
  // The position of this very resource; -1 when it is not in the list.
  int32_t PositionOf(const T* item) const {
    // Page objects ask by the thousand, mostly for the resource asked last.
    if (lastFound_ < items_.size() && items_[lastFound_].get() == item) return int32_t(lastFound_);
    if (positionsStale_) {
      positions_.clear();
      for (size_t i = 0; i < items_.size(); ++i) positions_[items_[i].get()] = int32_t(i);
      positionsStale_ = false;
    }
    auto found = positions_.find(item);
    if (found == positions_.end()) return -1;
    lastFound_ = size_t(found->second);
    return found->second;
  }
  // One reference less; the resource is freed with its last one. Nothing
  // for a resource outside the list.
  void ReleaseItem(const T* item) {
    int32_t index = PositionOf(item);
    if (index < 0) return;
    if (--counts_[size_t(index)] > 0) return;
    Removing(*item);
    items_.erase(items_.begin() + index);
    counts_.erase(counts_.begin() + index);
    positionsStale_ = true;
  }
  virtual void Clear() {
    items_.clear();
    counts_.clear();
    positions_.clear();
  }
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;

 protected:
  T* Append(std::unique_ptr<T> item, int32_t count) {
    T* added = item.get();
    positions_[added] = Count();
    items_.push_back(std::move(item));
    counts_.push_back(count);
    return added;
  }
  void AddReference(int32_t index) { ++counts_[size_t(index)]; }
  // Called before a resource leaves the list.
  virtual void Removing(const T&) {}

 private:
  std::vector<std::unique_ptr<T>> items_;
  std::vector<int32_t> counts_;
  mutable std::unordered_map<const T*, int32_t> positions_;
  mutable bool positionsStale_ = false;
  mutable size_t lastFound_ = 0;  // checked against items_ before it is believed
};

// A record count read from a stream, checked against the bytes left when
// each record takes at least minBytes: "Invalid <what> count".
int32_t ReadRecordCount(TStream& stream, int64_t minBytes, const char* what);

}  // namespace kuv
