#include "host/call_as_user.h"

#include "host/host.h"
#include "host/user_login.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "reports/schedule/schedule_caller.h"
#include "reports/schedule/schedule_settings.h"

namespace kuv {

std::string PageUserMismatchText(const std::string& user, const std::string& group) {
  return std::string("Usuário da página não confere: "_w) + group + "\\" + user;
}

void CallAsUser(THostRequest& request, const std::string& user, const std::string& group,
                const std::function<void()>& body) {
  if (!Reports::MayRunSchedules({request.User(), request.Group()}, Reports::LoadScheduleSettings().User))
    throw Exception(std::string("Acesso negado: chamada como outro usuário"_w));
  const std::optional<THostIdentity> identity = StoredUserIdentity(request.Host(), user);
  if (!identity || !AnsiSameText(identity->Group, group)) throw Exception(PageUserMismatchText(user, group));
  THostRequest as(request, request.Method(), {});
  as.SetUser(identity->User);
  as.SetGroup(identity->Group);
  request.Host().RunUntracked(as, body);
}

}  // namespace kuv
