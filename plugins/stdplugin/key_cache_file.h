#pragma once
// The data-edit provider's key cache: per data object, the action items
// built from its interface library, kept in memory and in the file
// "DataEditCacheCache2.dat" beside the loading program.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/exception.h"

namespace kuv {

// A key cache file that cannot be read as written.
class EKeyCacheDamaged : public Exception {
 public:
  explicit EKeyCacheDamaged(const std::string& what) : Exception("Damaged key cache: " + what) {}
};

inline constexpr char kKeyCacheFile[] = "DataEditCacheCache2.dat";
inline constexpr char kDenyWord[] = "deny";

// One cached action item.
struct TKeyInfo {
  std::string Caption{};
  std::string KeyNumber{};  // decimal NameCrc
  std::string ObjectCaption{};
  std::string Action{};
  std::string GrantWord = kDenyWord;
  uint8_t Kind = 0;
  bool operator==(const TKeyInfo&) const = default;
};

struct TKeyList {
  std::string Name;  // the data object's name
  bool Fresh = true;  // made here, neither read from the file nor rebuilt yet
  std::string ObjectCaption;
  std::vector<TKeyInfo> Keys;
};

struct TKeyCache {
  int32_t Stamp = 0;  // packed date-time of the interface library the lists were built from
  std::vector<TKeyList> Lists;
};

// Raises EKeyCacheDamaged when a length or count runs past the end, a list
// version is unknown, or bytes are left over. Every item reads as "deny":
// the provider never writes another grant word, so any other is an
// alteration of the file.
TKeyCache ReadKeyCache(std::string_view bytes);
// File version 1, every list in version 5.
std::string WriteKeyCache(const TKeyCache& cache);

}  // namespace kuv
