#pragma once
// TLoginThrottle: the failed logins of `kuvhost serve`, counted in memory
// per user name and per client address, so that guessing passwords slows
// down. A login's answer is held back (without a worker) by Delay: nothing
// while both counts are under 5 failures in a row, then 2 s, doubling with
// each further failure up to 60 s. A failed login's answer waits at least
// 1 s whatever the counts.
//
// A name's count is reset by a login of that name that succeeds; an
// address's count falls back to zero 15 minutes after its last failure
// (many users may share one address, as behind a terminal server), and so
// does a name's a day after its last one, so that names never tried again
// do not stay in memory for ever.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/common/remote/session_context.h"

namespace kuv {

class TLoginThrottle {
 public:
  // Milliseconds of a monotonic clock.
  using TClock = std::function<int64_t()>;
  static constexpr int32_t kFailedDelay = 1000;
  static constexpr int32_t kMaxDelay = kLongestLoginHold;
  static constexpr int32_t kFreeFailures = 5;
  static constexpr int64_t kAddressMemory = 15 * 60000;
  static constexpr int64_t kNameMemory = 24 * 3600000;

  explicit TLoginThrottle(TClock clock = {});

  // Milliseconds the answer of a login of name from address is held back,
  // whatever its outcome, by the failures counted so far.
  int32_t Delay(const std::string& name, const std::string& address);
  // A failed login: counted for both.
  void Failed(const std::string& name, const std::string& address);
  // A login that succeeded: the name's count starts again.
  void Succeeded(const std::string& name);

 private:
  struct TCount {
    int32_t Failures = 0;
    int64_t LastMs = 0;
  };
  using TCounts = std::unordered_map<std::string, TCount>;

  // The count of key, forgotten memoryMs after its last failure; with the lock.
  int32_t Failures(TCounts& counts, const std::string& key, int64_t memoryMs, int64_t now);
  static void Count(TCounts& counts, const std::string& key, int64_t now);
  // Drops the counts past their memory, at most once a minute; with the lock.
  void Sweep(int64_t now);

  TClock clock_;
  std::mutex lock_;
  TCounts names_;
  TCounts addresses_;
  int64_t last_sweep_ = 0;
};

// The delay that failures in a row earn (0 below kFreeFailures).
int32_t BackOffDelay(int32_t failures);

}  // namespace kuv
