#include "host/session_revocations.h"

#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "platform/config/ini_file.h"
#include "platform/os/threads.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"

namespace kuv {
namespace {

constexpr const char* kRevocationsFile = "revoked_sessions.inf";
constexpr const char* kRevokedSection = "REVOKED";

// What tells a rewritten file from the one last read.
bool SameFileState(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

void EndSessions(THost& host, const std::function<bool(const THostSessionInfo&)>& ends) {
  for (int32_t number : host.Sessions().EndWhere(ends)) host.Tasks().CancelSession(number, {}, true);
}

void RevokeUserSessions(const std::string& programFolder, const std::string& user) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%.17g", Now());
  TIniFile(programFolder + kRevocationsFile).WriteString(kRevokedSection, user, stamp);
}

TSessionRevocations::TSessionRevocations(const std::string& programFolder, TClock clock)
    : path_(programFolder + kRevocationsFile), clock_(clock ? std::move(clock) : TClock(GetTickCount64)) {}

void TSessionRevocations::Apply(THost& host) {
  if (clock_() < next_look_.load(std::memory_order_acquire)) return;
  std::lock_guard hold(lock_);
  const uint64_t start = clock_();
  if (start < next_look_.load(std::memory_order_relaxed)) return;  // looked at while this call waited
  Look(host);
  next_look_.store(start + kRevocationLookInterval, std::memory_order_release);
}

void TSessionRevocations::Look(THost& host) {
  struct stat now {};
  if (stat(path_.c_str(), &now) != 0) return;  // none revoked
  if (SameFileState(now, seen_)) return;
  seen_ = now;
  TIniFile ini(path_);
  for (const std::string& user : ini.ReadSection(kRevokedSection)) {
    const double until = std::strtod(ini.ReadString(kRevokedSection, user, "0").c_str(), nullptr);
    EndSessions(host, [&](const THostSessionInfo& s) { return AnsiSameText(s.Caller.User, user) && s.Started <= until; });
  }
}

}  // namespace kuv
