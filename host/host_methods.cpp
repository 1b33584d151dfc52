#include "host/host_methods.h"

#include <array>

#include "host/email_rowset.h"
#include "host/host.h"
#include "host/security_storage_access.h"
#include "host/session_revocations.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/security/admin_group.h"

namespace kuv {

namespace {

struct THostMethodEntry {
  const char* Name;
  THostMethod Run;
};

constexpr std::array kHostMethods = {
    THostMethodEntry{"QUILLOMAR!MAIL.EMAIL.TOEMAIL", &EmailToRowset},
};

// Transactions that only other methods may call: the messenger's settings
// (passwords) and its notice of a received e-mail, the report scheduler's
// state calls and its mail queue, and the users' stored portal pages and
// preferences the viewlet refresh reads. A name ending in ".*" stands for
// every transaction under it.
constexpr std::array kInternalTransactions = {"KUVSYSTEM.MESSENGER.GetConfig", "KUVSYSTEM.MESSENGER.EV_RECEIVERMESSAGE",
                                              "quillomar.relatorios_agenda.*",
                                              "quillomar.users.SalvaMsgMulti", "QUILLOMAR.UTILS.SalvarFilaEmail",
                                              "quillomar.pref_usuarios.*"};

bool IsInternalTransaction(std::string_view method) {
  for (std::string_view name : kInternalTransactions) {
    if (name.ends_with(".*")) {
      const std::string_view prefix = name.substr(0, name.size() - 1);
      if (method.size() > prefix.size() && AnsiSameText(method.substr(0, prefix.size()), prefix)) return true;
    } else if (AnsiSameText(name, method)) {
      return true;
    }
  }
  return false;
}

}  // namespace

THostMethod FindHostMethod(const std::string& method) {
  for (const THostMethodEntry& entry : kHostMethods)
    if (AnsiSameText(entry.Name, method)) return entry.Run;
  return nullptr;
}

bool IsMethodNamed(std::string_view method, std::string_view name) {
  if (method.size() < name.size() || !AnsiSameText(method.substr(method.size() - name.size()), name)) return false;
  return method.size() == name.size() || method[method.size() - name.size() - 1] == '.';
}

void CheckTopLevelAccess(const THostRequest& request) {
  if (!request.CheckedAsCaller()) return;
  if (IsInternalTransaction(request.Method()))
    throw Exception("Acesso negado: " + request.Method() +
                    std::string(" só pode ser chamado por outro método"_w));
  // The records are copied out of the request only for the storage's own calls.
  if (!IsSecurityStorageMethod(request.Method())) return;
  CheckSecurityStorageCall(request.Method(), request.ParameterRecords(), request.User(), IsAdminGroup(request.Group()));
}

void HideFromTopLevel(const THostRequest& request, THostOutput& output) {
  if (!request.CheckedAsCaller()) return;
  HideSecurityRecords(request.Method(), request.User(), IsAdminGroup(request.Group()), output);
}

void EndSessionsOfChangedUsers(const THostRequest& request) {
  if (!request.CheckedAsCaller() || !IsSecurityStorageMethod(request.Method())) return;
  for (const std::string& user : UsersChangedBy(request.Method(), request.ParameterRecords())) {
    EndSessions(request.Host(), [&](const THostSessionInfo& s) {
      return AnsiSameText(s.Caller.User, user) && s.Number != request.Session();
    });
    // The note would end the caller's own session too, here: not for her own record.
    if (!AnsiSameText(user, request.User())) RevokeUserSessions(request.Host(), user);
  }
}

}  // namespace kuv
