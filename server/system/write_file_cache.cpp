/*
 * Opens files for the shared write cache and sets its timing.
 */
#include "server/system/write_file_cache.h"

#include <fcntl.h>

#include "platform/core/exception.h"

namespace kuv {

TWriteFileItem::TWriteFileItem(const std::string& name, bool lockedMode) : TCacheItem(name, lockedMode) {
  try {
    // The flags leave out O_TRUNC, so they do not ask for existing content to be emptied.
    ReplaceHandle(OpenFile(O_RDWR | O_CREAT));
  } catch (const Exception&) {
    throw Exception("Can not create file");
  }
}

TWriteFileCache::TWriteFileCache() : THandleCache(&MakeCacheItem<TWriteFileItem>, false) {
  SetIdleTime(kIdleTime);
  SetCheckInterval(kCheckInterval);
}

}  // namespace kuv
