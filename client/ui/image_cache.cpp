/*
 * Keeps fetched pictures as files in one folder, with an index and a running byte total in the
 * registry. A lookup goes from location and name to an entry, then from its CacheName to the file.
 * A store checks the fetched file, evicts when the total would pass the limit, copies the file,
 * then writes the entry and the totals. Eviction gathers the entries, sorts them by last access
 * and removes them from the front. They share the caller's TRegistry and move it from key to key,
 * so a key is closed before the next is opened.
 */
#include "client/ui/image_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"

namespace kuv {

namespace {

constexpr int32_t kNoCacheLimit = 2147483647;

std::string EntryKey(const std::string& location, const std::string& name) {
  return std::string(kImageCacheKey) + "\\" + location + "." + name;
}

// Dates as 8 bytes: a little-endian IEEE double.
std::string DateBytes(TDateTime value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

// A value that is not 8 bytes sorts before every date.
TDateTime DateOfBytes(const std::string& bytes) {
  if (bytes.size() != 8) return -std::numeric_limits<double>::infinity();
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<uint8_t>(bytes[i]);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  // A NaN compares unequal to everything and would break the ordering that the eviction sort
  // needs, so it also becomes the oldest date.
  return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}

int32_t IntegerOr(TRegistry& registry, const char* name, int32_t fallback) {
  // The type is tested before the read, so a missing value and one of another type both give the
  // fallback.
  return registry.GetDataType(name) == TRegDataType::Integer ? registry.ReadInteger(name) : fallback;
}

std::string BinaryOrEmpty(TRegistry& registry, const char* name) {
  return registry.GetDataType(name) == TRegDataType::Binary ? registry.ReadBinaryData(name) : std::string();
}

// What follows the last '\' or ':'.
std::string FilePartOfName(const std::string& name) {
  size_t at = name.find_last_of("\\:");
  return at == std::string::npos ? name : name.substr(at + 1);
}

// True for a direct child of folder only. With folder "/c/x", "/c/x/a.png" passes, while
// "/c/xy/a.png" fails on the slash test and "/c/x/d/a.png" on the search for a second slash.
bool InsideFolder(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/' &&
         path.find('/', folder.size() + 1) == std::string::npos;
}

struct TEvictionRecord {
  std::string CacheName;
  TDateTime LastAccessed = 0;
  int64_t Size = 0;
  std::string Key;
};

// Every entry under key, at any depth: a key holding CacheName is an entry.
void CollectEntries(TRegistry& registry, const std::string& key, std::vector<TEvictionRecord>& records) {
  if (!registry.OpenKeyReadOnly(key)) return;
  std::vector<std::string> children = registry.GetKeyNames();
  // The cache key itself holds the totals, so it is not taken as an entry even if it has a
  // CacheName.
  if (key != kImageCacheKey && registry.ValueExists("CacheName")) {
    TEvictionRecord r;
    r.Key = key;
    r.CacheName = registry.ReadString("CacheName");
    r.LastAccessed = DateOfBytes(BinaryOrEmpty(registry, "LastAccessed"));
    // A negative size counts as 0, so no entry can lower the sum of freed bytes during eviction.
    r.Size = std::max(0, IntegerOr(registry, "Size", 0));
    records.push_back(std::move(r));
  }
  // The child names were read while this key was open; it is closed before the recursion opens the
  // children through the same registry object.
  registry.CloseKey();
  for (const std::string& child : children) CollectEntries(registry, key + "\\" + child, records);
}

}  // namespace

std::string ImageCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // An empty XDG_CACHE_HOME counts as unset, and without HOME the folder goes under /tmp.
  std::string base = cache && *cache ? cache : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.cache";
  return base + "/Temporary TORV Files";
}

std::string ImageCacheFileName(const std::string& location, const std::string& name) {
  std::string file = location + name;
  // With the separators gone the copy lands directly in the cache folder, which is what
  // InsideFolder requires before eviction deletes a file.
  std::replace_if(file.begin(), file.end(), [](char c) { return c == '/' || c == ':' || c == '\\'; }, '.');
  if (file.empty() || file == "." || file == "..") return {};
  return ImageCacheFolder() + "/" + file;
}

bool FindCachedImage(TRegistry& registry, const std::string& location, const std::string& name, IString* path) {
  if (location.empty() || ImageCacheFileName(location, name).empty()) return false;
  if (!registry.OpenKey(EntryKey(location, name), false)) return false;
  const std::string cacheName = registry.ReadString("CacheName");
  const bool found = FileExists(cacheName);
  registry.WriteBinaryData("LastAccessed", DateBytes(Now()));
  // path is set even when the file is gone, so callers must go by the result and not by path.
  if (path) path->SetText(cacheName.c_str());
  registry.CloseKey();
  return found;
}

void StoreInCache(TRegistry& registry, const std::string& location, const std::string& name, IString* path) {
  const std::string fetched = path ? IStringToStr(path) : name;
  const int64_t size = FileSize(fetched);
  // This comes before the test for names that are not cached, so a missing or empty file raises
  // for those too.
  if (size <= 0) throw Exception(std::string("Arquivo não foi carregado com sucesso"_w));
  const std::string cacheName = ImageCacheFileName(location, name);
  // Nothing has been written yet: the fetched file stays and path keeps its text.
  if (location.empty() || cacheName.empty()) return;
  int64_t total = 0;
  int32_t limit = kDefaultImageCacheLimit;
  if (registry.OpenKey(kImageCacheKey, false)) {
    total = IntegerOr(registry, "Size", 0);
    limit = IntegerOr(registry, "Limit", kDefaultImageCacheLimit);
    registry.CloseKey();
  }
  if (limit == 0) limit = kNoCacheLimit;
  // A stored entry's size leaves the total when it is stored again.
  int64_t previous = 0;
  if (registry.OpenKey(EntryKey(location, name), false)) {
    previous = std::max(0, IntegerOr(registry, "Size", 0));
    registry.CloseKey();
  }
  // With size 400, total 550, previous 0 and limit 800, 950 passes the limit. Eviction is then
  // asked for the whole 400 bytes, not just the 150 in excess.
  if (limit < size + total - previous) EvictFromCache(registry, size);
  ForceDirectories(ImageCacheFolder(), 0700);
  EnsurePrivateFolder(ImageCacheFolder());
  // The fetched file may already be the cached copy; it is then neither rewritten here nor deleted
  // at the end.
  if (fetched != cacheName) {
    try {
      WriteFileAtomic(cacheName, ReadFileBytes(fetched), 0600);
    } catch (const Exception&) {
      // A failed copy is not reported: the entry names a file that is not
      // there, and the next lookup misses.
    }
  }
  registry.OpenKey(EntryKey(location, name), true);
  registry.WriteBinaryData("LastModified", DateBytes(Now()));
  registry.WriteBinaryData("LastAccessed", DateBytes(Now()));
  registry.WriteBinaryData("LastChecked", DateBytes(Now()));
  registry.WriteInteger("Size", static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)));
  registry.WriteString("Location", location);
  registry.WriteString("Name", FilePartOfName(name));
  registry.WriteString("CacheName", cacheName);
  registry.CloseKey();
  registry.OpenKey(kImageCacheKey, true);
  // The total is read again because eviction may have lowered it since the first read.
  int64_t now = IntegerOr(registry, "Size", 0);
  // Storing 200 bytes over an entry of 300 gives 300 - 300 + 200 = 200. The clamp keeps the result
  // within the signed 32-bit value.
  registry.WriteInteger("Size", static_cast<int32_t>(std::clamp<int64_t>(now - previous + size, 0, INT32_MAX)));
  registry.WriteInteger("Limit", limit);
  registry.CloseKey();
  if (path) path->SetText(cacheName.c_str());
  if (fetched != cacheName) DeleteFile(fetched);
}

void EvictFromCache(TRegistry& registry, int64_t needed) {
  if (!registry.OpenKeyReadOnly(kImageCacheKey)) return;
  const int64_t total = IntegerOr(registry, "Size", 0);
  registry.CloseKey();
  std::vector<TEvictionRecord> records;
  CollectEntries(registry, kImageCacheKey, records);
  std::stable_sort(records.begin(), records.end(), [](const TEvictionRecord& a, const TEvictionRecord& b) {
    return a.LastAccessed != b.LastAccessed ? a.LastAccessed < b.LastAccessed : a.Size < b.Size;
  });
  const std::string folder = ImageCacheFolder();
  int64_t freed = 0;
  for (const TEvictionRecord& r : records) {
    // Entries go whole, so more than needed may be freed: sizes 50, 100 and 300 give 450 when 400
    // is asked.
    if (freed >= needed) break;
    registry.DeleteKey(r.Key);
    if (InsideFolder(r.CacheName, folder)) DeleteFile(r.CacheName);
    freed += r.Size;
  }
  if (registry.OpenKey(kImageCacheKey, false)) {
    // Entry sizes may add up to more than the recorded total: 100 less 900 is written as 0.
    registry.WriteInteger("Size", static_cast<int32_t>(std::max<int64_t>(0, total - freed)));
    registry.CloseKey();
  }
}

}  // namespace kuv
