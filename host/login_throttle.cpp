/*
 * Keeps two maps of recent login failures, by name and by address, and turns the larger count into
 * a wait. Failed adds to both maps, Delay reads them and Succeeded clears the name alone. One
 * mutex guards both maps and the sweep time, and the private helpers expect it to be held already.
 */
#include "host/login_throttle.h"

#include <algorithm>

#include "platform/os/threads.h"

namespace kuv {

namespace {

// Counts past their memory are dropped at most this often.
constexpr int64_t kCountSweepMs = 60000;

int64_t TickMs() { return static_cast<int64_t>(GetTickCount64()); }

}  // namespace

int32_t BackOffDelay(int32_t failures) {
  if (failures < TLoginThrottle::kFreeFailures) return 0;
  // 2 s after the fifth, doubling; the shift stays small enough not to overflow.
  const int32_t doublings = std::min(failures - TLoginThrottle::kFreeFailures + 1, 16);
  // Five failures give one doubling, 1000 << 1 = 2000; ten give six, 64000, which the cap lowers.
  // At the limit of 16 doublings the product is 65536000, still within int32_t.
  return std::min<int32_t>(TLoginThrottle::kFailedDelay << doublings, TLoginThrottle::kMaxDelay);
}

TLoginThrottle::TLoginThrottle(TClock clock) : clock_(clock ? std::move(clock) : TClock(TickMs)) {
  last_sweep_ = clock_();
}

// Erases an expired entry as well as reporting 0; Failed calls it for that effect alone and
// ignores the result.
int32_t TLoginThrottle::Failures(TCounts& counts, const std::string& key, int64_t memoryMs, int64_t now) {
  auto it = counts.find(key);
  if (it == counts.end()) return 0;
  if (now - it->second.LastMs < memoryMs) return it->second.Failures;
  counts.erase(it);
  return 0;
}

void TLoginThrottle::Count(TCounts& counts, const std::string& key, int64_t now) {
  // A missing key is created with zero failures, so its first failure counts as one.
  TCount& count = counts[key];
  ++count.Failures;
  count.LastMs = now;
}

// Needed for keys that are never looked up again, since Failures expires only the key it is asked
// for.
void TLoginThrottle::Sweep(int64_t now) {
  if (now - last_sweep_ < kCountSweepMs) return;
  last_sweep_ = now;
  std::erase_if(names_, [now](const auto& e) { return now - e.second.LastMs >= kNameMemory; });
  std::erase_if(addresses_, [now](const auto& e) { return now - e.second.LastMs >= kAddressMemory; });
}

int32_t TLoginThrottle::Delay(const std::string& name, const std::string& address) {
  const int64_t now = clock_();
  std::lock_guard<std::mutex> hold(lock_);
  const int32_t failures =
      std::max(Failures(names_, name, kNameMemory, now), Failures(addresses_, address, kAddressMemory, now));
  return BackOffDelay(failures);
}

void TLoginThrottle::Failed(const std::string& name, const std::string& address) {
  const int64_t now = clock_();
  std::lock_guard<std::mutex> hold(lock_);
  Sweep(now);
  // A count past its memory starts again from one.
  Failures(names_, name, kNameMemory, now);
  Failures(addresses_, address, kAddressMemory, now);
  Count(names_, name, now);
  Count(addresses_, address, now);
}

void TLoginThrottle::Succeeded(const std::string& name) {
  std::lock_guard<std::mutex> hold(lock_);
  names_.erase(name);
}

}  // namespace kuv
