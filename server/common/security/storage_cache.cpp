/*
 * Keeps copies of values in one key store that the TStorageCache objects share. g_users counts
 * those objects under g_lock: the first creates the registry and the last frees it, so Read and
 * Write find it present. Write appends the checksum of the data, and Read splits it off again and
 * hands it to the caller.
 */
#include "server/common/security/storage_cache.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/os/program_path.h"
#include "server/common/hash/crc32.h"
#include "server/common/security/kuv_registry.h"

namespace kuv {

namespace {
std::mutex g_lock;
int g_users = 0;
std::unique_ptr<TkuvRegistry> g_registry;

TkuvRegistry& Shared() {
  std::lock_guard<std::mutex> lock(g_lock);
  return *g_registry;
}
}  // namespace

uint32_t ValueChecksum(std::string_view data) { return CRC32Buffer(kCRC32Start, data.data(), data.size()); }

std::string TStorageCache::FileName() { return ProgramFolder() + "users.cache"; }

TStorageCache::TStorageCache() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_users == 0) g_registry = std::make_unique<TkuvRegistry>(FileName());
  ++g_users;
}

TStorageCache::~TStorageCache() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (--g_users == 0) g_registry.reset();
}

bool TStorageCache::Read(const std::string& name, std::string& data, uint32_t& checksum) {
  std::string value;
  if (!Shared().ReadValue(name, value) || value.size() < 4) return false;
  // The last 4 bytes are copied with memcpy because they may be unaligned. 10 stored bytes give 6
  // of data, and exactly 4 give an empty value.
  std::memcpy(&checksum, value.data() + value.size() - 4, 4);
  value.resize(value.size() - 4);
  data = std::move(value);
  return true;
}

void TStorageCache::Write(const std::string& name, std::string_view data) {
  uint32_t checksum = ValueChecksum(data);
  std::string value(data);
  value.append(reinterpret_cast<const char*>(&checksum), 4);
  Shared().WriteValue(name, value);
}

}  // namespace kuv
