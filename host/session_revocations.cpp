/*
 * Writes revocations to the shared table and applies them to this host's sessions. Apply decides
 * by the clock whether a call may pass, try for the lock or wait for it; under the lock one call
 * reads the table and ends the sessions concerned. The lock guards the record of what was applied,
 * while the time covered is atomic so that most calls need no lock.
 */
#include "host/session_revocations.h"

#include "host/host.h"
#include "host/host_request.h"
#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "server/common/log/log_files.h"

namespace kuv {
namespace {

constexpr const char* kRevokeScript =
    "update or insert into KUVSYS_SESSOES_REVOGADAS (USUARIO, ATE) values (:USUARIO, :ATE) matching (USUARIO)";
// Rows of hosts whose clocks run somewhat behind are read too: a revocation
// is applied once per time noted.
constexpr const char* kLookScript = "select USUARIO, ATE from KUVSYS_SESSOES_REVOGADAS where ATE > :DESDE";
// Sixty seconds as a fraction of a day, the unit of the date-times compared.
constexpr double kClockSkewDays = 60.0 / 86400;

// Runs the script as a request of the host's own, outside any other's transaction.
TScriptRows RunOwnScript(THost& host, const char* script, const TScriptParams& params) {
  THostRequest request(host, "kuvhost.sessoes_revogadas", {}, {}, {});
  TScriptRows rows;
  host.RunUntracked(request, [&] { rows = host.RunScript(request, {}, script, params); });
  return rows;
}

}  // namespace

void EndSessions(THost& host, const std::function<bool(const THostSessionInfo&)>& ends) {
  for (int32_t number : host.Sessions().EndWhere(ends)) host.Tasks().CancelSession(number, {}, true);
}

void RevokeUserSessions(THost& host, const std::string& user) {
  TScriptParams params;
  // One spelling per user, so that the matching clause updates her row instead of adding a second.
  params.Set("USUARIO", Variant(AnsiUpperCase(user)));
  params.Set("ATE", Variant(Now()));
  RunOwnScript(host, kRevokeScript, params);
}

TSessionRevocations::TSessionRevocations(TClock clock) : clock_(clock ? std::move(clock) : TClock(GetTickCount64)) {}

void TSessionRevocations::Apply(THost& host) {
  const uint64_t now = clock_();
  const uint64_t covered = next_look_.load(std::memory_order_acquire);
  // With a look begun at 1000, cover ends at 1020: calls up to 1014 return here, 1015 to 1019 try
  // for the lock, and later ones wait.
  if (now + kRevocationLookAhead < covered) return;
  if (now < covered) {
    // Still covered: another call looking ahead is not waited for.
    std::unique_lock hold(lock_, std::try_to_lock);
    if (hold.owns_lock()) LookUnlessLooked(host, kRevocationLookAhead);
    return;
  }
  std::lock_guard hold(lock_);
  LookUnlessLooked(host, 0);
}

void TSessionRevocations::LookUnlessLooked(THost& host, uint64_t ahead) {
  // Taken before the query, so a revocation committed while it runs is not counted as covered.
  const uint64_t start = clock_();
  if (start + ahead < next_look_.load(std::memory_order_relaxed)) return;  // looked at while this call waited
  try {
    Look(host);
    failing_ = false;
  } catch (const std::exception& e) {
    if (!failing_) LogWrite(0, std::string("Revogações de sessões não lidas: "_w) + e.what(), "KUVHOST_SERVER");
    failing_ = true;
  }
  // Set after a failure too, so a database that is away is asked once per interval, not by every
  // call.
  next_look_.store(start + kRevocationLookInterval, std::memory_order_release);
}

void TSessionRevocations::Look(THost& host) {
  TScriptParams params;
  params.Set("DESDE", Variant(latest_ - kClockSkewDays));
  TScriptRows rows = RunOwnScript(host, kLookScript, params);
  if (!rows) return;
  TkuvRecordset& revoked = rows->Recordset();
  for (revoked.First(); !revoked.Eof(); revoked.Next()) {
    const std::string user = revoked.GetValue("USUARIO").ToString();
    const double until = revoked.GetValue("ATE").ToDouble();
    latest_ = std::max(latest_, until);
    double& applied = applied_[user];
    // The skew margin brings rows back on later looks; without this test they would be applied
    // again.
    if (until <= applied) continue;
    applied = until;
    EndSessions(host, [&](const THostSessionInfo& s) { return AnsiSameText(s.Caller.User, user) && s.Started <= until; });
  }
}

}  // namespace kuv
