/*
 * Runs a body as a nested request under another user's identity. The caller's right is checked
 * first, then the asked group is compared with the user's stored one; both lookups are kept in the
 * object for later calls.
 */
#include "host/call_as_user.h"

#include "host/host.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "reports/schedule/schedule_caller.h"
#include "reports/schedule/schedule_settings.h"

namespace kuv {

std::string PageUserMismatchText(const std::string& user, const std::string& group) {
  return std::string("Usuário da página não confere: "_w) + group + "\\" + user;
}

void TCallAsUser::CheckGranted() {
  if (granted_) return;
  if (!Reports::MayRunSchedules({request_.User(), request_.Group()}, Reports::LoadScheduleSettings().User))
    throw Exception(std::string("Acesso negado: chamada como outro usuário"_w));
  granted_ = true;
}

const std::optional<THostIdentity>& TCallAsUser::Identity(const std::string& user) {
  // An empty optional is kept too, so a name without an identity is also looked up once.
  const auto known = identities_.find(user);
  if (known != identities_.end()) return known->second;
  return identities_.emplace(user, StoredUserIdentity(request_.Host(), user)).first->second;
}

void TCallAsUser::Call(const std::string& user, const std::string& group, const std::function<void()>& body) {
  CheckGranted();
  // Insertion leaves a map's elements in place, so this reference holds even if body adds other
  // users.
  const std::optional<THostIdentity>& identity = Identity(user);
  if (!identity || !AnsiSameText(identity->Group, group)) throw Exception(PageUserMismatchText(user, group));
  THostRequest as(request_, request_.Method(), {});
  as.SetUser(identity->User);
  as.SetGroup(identity->Group);
  request_.Host().RunUntracked(as, body);
}

}  // namespace kuv
