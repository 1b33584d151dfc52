#pragma once
// Ending a user's sessions when the user's password or group changes or the
// user goes. The serving process ends them itself for a change made through
// it; the user commands (`kuvhost user passwd`, `user del`) run in a process
// of their own, and the other hosts of the installation, in program folders
// of their own, share only the database. So each change is also noted in the
// table KUVSYS_SESSOES_REVOGADAS of the default data source (the user and
// the date-time until which her sessions end), and each serving process
// looks at that table before a call and ends the sessions opened before the
// time noted. A look is a query, which every call would pay: each look
// covers the calls of the kRevocationLookInterval after it began, and every
// call that comes at least that long after the change was committed is
// refused. Once all but kRevocationLookAhead of that time has passed, one
// call looks again while the others go on under the last look, so that on a
// server database (a look is a round trip to it) calls do not wait for it
// every interval.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "host/host_sessions.h"

namespace kuv {

class THost;

// Ends the sessions that ends picks, and cancels their running calls.
void EndSessions(THost& host, const std::function<bool(const THostSessionInfo&)>& ends);
// Notes in the installation's database that the user's sessions opened
// until now end (committed at once, a request of the host's own).
void RevokeUserSessions(THost& host, const std::string& user);

// Milliseconds a look covers after it began.
inline constexpr uint64_t kRevocationLookInterval = 20;
// Milliseconds before the end of that time at which a call looks again.
inline constexpr uint64_t kRevocationLookAhead = 5;

class TSessionRevocations {
 public:
  using TClock = std::function<uint64_t()>;  // milliseconds of a monotonic clock
  explicit TSessionRevocations(TClock clock = nullptr);
  // Ends the sessions the table revokes since the last look: a call the
  // last look no longer covers waits for a look; within kRevocationLookAhead
  // of that, the first call looks and the others go on. A look that fails
  // (the database away for a moment) is logged, once until one succeeds again.
  void Apply(THost& host);

 private:
  // With the lock: looks unless a look began meanwhile, ahead milliseconds
  // before the last one ends its cover.
  void LookUnlessLooked(THost& host, uint64_t ahead);
  // Ends the sessions of the revocations not applied yet.
  void Look(THost& host);

  TClock clock_;
  std::mutex lock_;
  std::map<std::string, double> applied_;  // by user: the latest revocation applied
  double latest_ = 0;                      // of the revocations read
  bool failing_ = false;                   // the last look failed (told once in the log)
  // The interval after the start of the last look: a call that comes
  // later looks, so none misses a revocation written that long before it.
  std::atomic<uint64_t> next_look_ = 0;
};

}  // namespace kuv
