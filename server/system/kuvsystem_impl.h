#pragma once
// The system library's method frame: its registration table, its shared
// state and its start and stop.
//
// Start (once per process, when the library loads): the locks and address
// lists, the two file-handle caches with their releasers, the class-id cache,
// the quota of new class names, the methods of the table, glb_FilterDeleted cleared (so that descriptor
// libraries keep their deleted entries and can be saved), and
// SystemLibShutdown installed in front of the shutdown chain.
//
// Stop (kuvLibShutdown): every object goes in a fixed order, each variable
// cleared before its object is freed, so a second shutdown frees nothing
// twice; then the previously installed shutdown routine runs.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/common/caches/handle_cache.h"
#include "server/common/entry/method_registry.h"
#include "server/common/hash/hash_list.h"
#include "server/system/class_name_quota.h"

namespace kuv {

// Process-wide state of the system methods; routines reach it through
// SystemState() while the library is loaded.
struct TSystemState {
  std::unique_ptr<THandleCache> FileReadCache;   // files read by the file service
  std::unique_ptr<THandleCache> FileWriteCache;  // files written by the file service
  std::unique_ptr<std::mutex> AccessLogLock;
  std::unique_ptr<std::vector<std::string>> IpAddressList;   // filled on first use
  std::unique_ptr<std::mutex> AddressListLock;               // guards filling both address lists
  std::unique_ptr<std::vector<std::string>> MacAddressList;  // filled on first use
  std::unique_ptr<std::mutex> ClassIdLock;
  std::unique_ptr<THashList> ClassIdCache;  // upper-cased class name -> class id, at most kClassIdCacheLimit
  std::unique_ptr<TClassNameQuota> ClassNameQuota;
};

inline constexpr uint32_t kFileCacheCheckInterval = 10000;
inline constexpr int kClassIdCacheBuckets = 1000;
// Past this many names the cache starts again empty: the table keeps them all.
inline constexpr int kClassIdCacheLimit = 4096;

// One name of the registration table; Routine is null for a method whose
// routine this library does not offer yet (its name is then not registered).
struct TSystemMethod {
  const char* Name;
  TKuvMethodProc Routine;
};
// The 49 names in registration order (the first registration of a name wins).
const std::vector<TSystemMethod>& SystemMethodTable();

TSystemState& SystemState();

// Creates the state and registers the methods; later calls do nothing.
void SystemLibStart();
// Frees the state in order, then runs the shutdown routine installed before.
void SystemLibShutdown();

}  // namespace kuv
