#include "host/peer_log_limiter.h"

namespace kuv {

namespace {
// Peers remembered before the ones whose period has passed are forgotten.
constexpr size_t kPruneAbove = 1024;
}  // namespace

bool TPeerLogLimiter::Admit(const std::string& peer, TClock::time_point now, int64_t& suppressed) {
  std::lock_guard<std::mutex> hold(lock_);
  if (peers_.size() > kPruneAbove) Prune(now);
  auto [it, added] = peers_.try_emplace(peer);
  TPeer& p = it->second;
  if (!added && now - p.Written < period_) {
    ++p.Suppressed;
    return false;
  }
  suppressed = p.Suppressed;
  p = {now, 0};
  return true;
}

void TPeerLogLimiter::Prune(TClock::time_point now) {
  // A forgotten peer's held-back count is lost with it; its next line starts anew.
  std::erase_if(peers_, [&](const auto& entry) { return now - entry.second.Written >= period_; });
}

}  // namespace kuv
