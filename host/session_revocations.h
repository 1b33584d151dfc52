#pragma once
// Ending a user's sessions when the user's password changes or the user
// goes. The serving process ends them itself for a change made through it;
// `kuvhost user passwd` and `user del` run in a process of their own, so
// they note the user and the time in "revoked_sessions.inf" beside the
// host, and the serving process looks at that file before a call and ends
// the user's sessions opened before the time noted. It looks at most once
// every kRevocationLookInterval: a look is a system call, which every call
// would pay; every call that comes at least that long after the file was
// written is refused.
//
// File layout (an ini file, written under its named mutex):
//   [REVOKED]
//   <user name>=<the platform's date-time, as a decimal number>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "host/host_sessions.h"

namespace kuv {

class THost;

// Ends the sessions that ends picks, and cancels their running calls.
void EndSessions(THost& host, const std::function<bool(const THostSessionInfo&)>& ends);
// Notes in the folder's file that the user's sessions opened until now end.
void RevokeUserSessions(const std::string& programFolder, const std::string& user);

// Milliseconds between two looks at the file.
inline constexpr uint64_t kRevocationLookInterval = 20;

class TSessionRevocations {
 public:
  using TClock = std::function<uint64_t()>;  // milliseconds of a monotonic clock
  explicit TSessionRevocations(const std::string& programFolder, TClock clock = nullptr);
  // Ends the sessions the file revokes, when it changed since the last look
  // and that look began at least kRevocationLookInterval ago.
  void Apply(THost& host);

 private:
  // Ends the sessions the file revokes, when it changed since it was last read.
  void Look(THost& host);

  std::string path_;
  TClock clock_;
  std::mutex lock_;
  struct stat seen_ {};  // the file as last read; all zero while it was absent
  // The interval after the start of the last look: a call that comes
  // later looks, so none misses a revocation written that long before it.
  std::atomic<uint64_t> next_look_ = 0;
};

}  // namespace kuv
