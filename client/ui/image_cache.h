#pragma once
// The image disk cache: copies of pictures fetched from server locations in
// a folder of the user's, indexed in the settings registry. Pictures
// without a location are never cached.
//
// Key "SOFTWARE\HOLTRAN\IMAGEMAN\CACHE":
// | Value | Type   | Meaning                                                             |
// |-------|--------|---------------------------------------------------------------------|
// | Size  | DWORD  | running total of the stored files' sizes; 0 when missing             |
// | Limit | DWORD  | the most the total may reach; 1000000 when missing; 0 means no limit, |
// |       |        | rewritten as 2147483647 by the next store                            |
//
// Entry key: the cache key + "\" + Location + "." + Name (a '\' in Name makes nested keys):
// | Value        | Type             | Meaning                                                 |
// |--------------|------------------|---------------------------------------------------------|
// | CacheName    | string           | full path of the cached copy                            |
// | LastAccessed | binary, 8 bytes  | date-time of the last lookup or store: little-endian    |
// |              |                  | double, days since 1899-12-30, local time               |
// | LastModified | binary, 8 bytes  | date-time of the store                                  |
// | LastChecked  | binary, 8 bytes  | date-time of the store (written only)                   |
// | Size         | DWORD            | size of the cached file                                 |
// | Location     | string           | the request's location                                  |
// | Name         | string           | the name's file part (after the last '\' or ':')        |
//
// Cache file: the cache folder + "/" + Location and Name joined, with every
// '/', ':' and '\' made '.' (srv1 and fotos/a.png give srv1fotos.a.png).
// Names that come to "", "." or ".." are not cached.
#include <cstdint>
#include <string>

#include "platform/config/registry.h"
#include "server/common/objects/com_string.h"

namespace kuv {

inline constexpr const char* kImageCacheKey = "\\SOFTWARE\\HOLTRAN\\IMAGEMAN\\CACHE";
inline constexpr int32_t kDefaultImageCacheLimit = 1000000;

// $XDG_CACHE_HOME (else $HOME/.cache) + "/Temporary TORV Files".
std::string ImageCacheFolder();
// The cached copy's full path; empty when the names are not cached.
std::string ImageCacheFileName(const std::string& location, const std::string& name);

// Whether (location, name) has an entry whose file exists; writes its
// LastAccessed either way and puts its CacheName into path (when given).
bool FindCachedImage(TRegistry& registry, const std::string& location, const std::string& name, IString* path);
// Copies the fetched file (path's text, else name) into the cache, records
// it and deletes the fetched file unless it is the copy; path receives the
// copy's path. Raises "Arquivo não foi carregado com sucesso" for an empty
// or missing file. Re-storing an entry replaces its size in the total.
void StoreInCache(TRegistry& registry, const std::string& location, const std::string& name, IString* path);
// Frees at least needed bytes (when there is that much), least recently
// accessed entries first, the smaller first among equal times.
void EvictFromCache(TRegistry& registry, int64_t needed);

}  // namespace kuv
