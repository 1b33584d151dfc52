#pragma once
// TWriteFileCache: the shared cache of files opened for writing. An item
// opens its file when it is made, creating it when it does not exist, and
// raises "Can not create file" when it cannot. Idle handles close after
// 60000 ms; the releaser looks every 30000 ms.
#include <string>

#include "server/common/caches/cache_item.h"
#include "server/common/caches/handle_cache.h"

namespace kuv {

class TWriteFileItem : public TCacheItem {
 public:
  TWriteFileItem(const std::string& name, bool lockedMode);
};

class TWriteFileCache : public THandleCache {
 public:
  static constexpr int kIdleTime = 60000;
  static constexpr uint32_t kCheckInterval = 30000;
  TWriteFileCache();
};

}  // namespace kuv
