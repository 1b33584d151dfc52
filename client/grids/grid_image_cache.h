#pragma once
// TGridImageCache: the data grid's decoded pictures by key text, most
// recently used first, bounded by the caller's limit (twice the visible
// rows less one). A key whose value was no picture is kept as missing, so
// it is not loaded again while it stays.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "client/ui/document_interfaces.h"

namespace kuv {

class TGridImageCache {
 public:
  // Whether key is cached (image empty for a missing picture); a hit moves to the front.
  bool Find(const std::string& key, IntfPtr<IImage>& image);
  // Stores image (empty: missing) at the front, dropping the least recently
  // used beyond limit entries.
  void Add(const std::string& key, IntfPtr<IImage> image, size_t limit);
  size_t Count() const { return entries_.size(); }

 private:
  using TEntry = std::pair<std::string, IntfPtr<IImage>>;
  std::list<TEntry> entries_;
  std::unordered_map<std::string, std::list<TEntry>::iterator> index_;
};

}  // namespace kuv
