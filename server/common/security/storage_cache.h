#pragma once
// The local cache of the security storages: one key store on "users.cache"
// in the program folder, shared by every storage of the process (opened by
// the first, closed with the last). A cache value is the value's bytes
// followed by their checksum, 4 bytes little-endian.
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv {

class TStorageCache {
 public:
  // Holds the shared cache while it exists.
  TStorageCache();
  ~TStorageCache();
  TStorageCache(const TStorageCache&) = delete;
  TStorageCache& operator=(const TStorageCache&) = delete;

  // False when the name is not cached or its value is too short to carry a checksum.
  bool Read(const std::string& name, std::string& data, uint32_t& checksum);
  void Write(const std::string& name, std::string_view data);

  static std::string FileName();
};

// The CRC-32 register over the value's bytes.
uint32_t ValueChecksum(std::string_view data);

}  // namespace kuv
