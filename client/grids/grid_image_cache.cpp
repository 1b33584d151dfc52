/*
 * Pairs a list in order of use with a map of iterators into it; each change must keep both in
 * step.
 */
#include "client/grids/grid_image_cache.h"

#include <algorithm>

namespace kuv {

bool TGridImageCache::Find(const std::string& key, IntfPtr<IImage>& image) {
  auto found = index_.find(key);
  if (found == index_.end()) return false;
  // splice relinks the node, so the iterator held in index_ stays valid.
  entries_.splice(entries_.begin(), entries_, found->second);
  image = found->second->second;
  return true;
}

void TGridImageCache::Add(const std::string& key, IntfPtr<IImage> image, size_t limit) {
  if (auto found = index_.find(key); found != index_.end()) {
    entries_.erase(found->second);
    index_.erase(found);
  }
  limit = std::max<size_t>(limit, 1);
  // Room is made before inserting: with limit 3 and 3 entries, one goes.
  while (entries_.size() >= limit) {
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
  entries_.emplace_front(key, std::move(image));
  index_[key] = entries_.begin();
}

}  // namespace kuv
