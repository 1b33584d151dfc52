#pragma once
// The request cache: answers of read-only calls kept per caller and request,
// asked for by the request tags "KUVREQUEST/CACHETYPE/1.0" (2 answers from
// the cache, running and storing on a miss; 1 runs and replaces the entry;
// 0 or none bypasses) and "KUVREQUEST/CACHETAG/1.0".
//
// Only the server-side query route and business transactions of kind list
// or read whose script only reads (as the read-only transaction is chosen,
// parsed_scripts.h) are cached; any other method runs and ignores the tags,
// so no transaction that writes is answered without running (the query
// route's text is not told apart here: a query that writes, sent there with
// type 2, is answered from an entry its first run stored). The key holds the caller's user
// and group (from the session), the method, every parameter value,
// "SERVER_FILTER", "KUVRESULT/REQUESTED/1.0", the cache tag and the group
// data filter the call's task carries (group_data_filter.h): callers,
// queries, data filters and answer shapes never share an entry. An entry is
// stored only from a call that succeeded, and the host's own checks run
// before the cache is read. There is no age limit (type 1 refreshes an
// entry, and deleting the folder clears the cache), but the folder is
// bounded: after each write the entries written longest ago are dropped
// until at most TCacheBound's entries and bytes remain, so a caller varying
// a dummy parameter cannot fill the disk.
//
// One file per key in the cache folder (0700), mode 0600, named by the SHA-1
// of the key; the key is kept in the file and compared on reading, so two
// keys never answer for each other. An entry is written over itself and
// not flushed to disk (a lost entry is only a miss): a reader during a
// write, or after a crash or power loss, may find it empty, cut short or
// mixed with the answer before, so the answer carries its CRC-32 and an
// entry that fails it is a miss:
//   offset  size  field
//   0       4     key length n, little-endian
//   4       n     key
//   4+n     4     CRC-32 of the answer (zlib's), little-endian
//   8+n     rest  the answer: the result recordset as the package sends it,
//                 tagged "KUVCACHE/REFRESHDATE/1.0" = "yyyy-mm-dd-hh-nn-ss"
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/host_output.h"

namespace kuv {

class THostRequest;

inline constexpr const char* kCacheTypeTag = "KUVREQUEST/CACHETYPE/1.0";
inline constexpr const char* kCacheTagTag = "KUVREQUEST/CACHETAG/1.0";
inline constexpr const char* kRefreshDateTag = "KUVCACHE/REFRESHDATE/1.0";

struct TCacheBound {
  size_t Entries = 2000;
  int64_t Bytes = int64_t{256} << 20;
};

class THostRequestCache {
 public:
  using TRun = std::function<IntfPtr<THostOutput>()>;
  using TServes = std::function<bool(const std::string& method)>;

  // serves tells the methods whose answers may be cached.
  THostRequestCache(std::string folder, TServes serves, TCacheBound bound = {});
  // The answer of run, or of the cache as the request's tags ask.
  // A cached answer marks the request (the task log tells it).
  IntfPtr<THostOutput> Answer(THostRequest& request, const TRun& run);

  // The key of a request; stream and rowset parameters count by their
  // bytes; none when a parameter cannot be part of one (an array, another
  // interface).
  static std::optional<std::string> Key(const THostRequest& request);
  // The entry's answer bytes; none when absent or made for another key.
  std::optional<std::string> Read(const std::string& key) const;
  // Stores the entry, then drops the oldest ones past the bound.
  void Write(const std::string& key, std::string_view answer) const;

 private:
  std::string PathOf(const std::string& key) const;
  void DropOldest() const;

  std::string folder_;
  TServes serves_;
  TCacheBound bound_;
};

// The query route and transactions of kind list or read whose script only reads.
bool IsCacheableMethod(const std::string& method);

}  // namespace kuv
