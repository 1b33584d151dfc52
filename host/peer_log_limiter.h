#pragma once
// TPeerLogLimiter: keeps a misbehaving client from flooding the log. Lines
// about one peer address are written at most once per period (a minute);
// the next one written tells how many were held back since the last.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kuv {

class TPeerLogLimiter {
 public:
  using TClock = std::chrono::steady_clock;

  explicit TPeerLogLimiter(TClock::duration period = std::chrono::minutes(1)) : period_(period) {}

  // Whether a line about peer is written at now; when it is, suppressed is
  // the number held back since the last one. Any thread.
  bool Admit(const std::string& peer, TClock::time_point now, int64_t& suppressed);

 private:
  struct TPeer {
    TClock::time_point Written;
    int64_t Suppressed = 0;
  };
  // Forgets peers whose period has passed, so that many addresses cost no lasting memory.
  void Prune(TClock::time_point now);

  const TClock::duration period_;
  std::mutex lock_;
  std::unordered_map<std::string, TPeer> peers_;
};

}  // namespace kuv
