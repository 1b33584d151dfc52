#pragma once
// The host's task, session, transaction-log and cancellation services, as a
// method reaches them through its input.
//
// Sessions are the logins of `kuvhost serve` (host_sessions.h), and the
// command line's (number 1); a session's key here is its number as text,
// never its login key. A task or a session is cancelled by its own user or
// by an administrator; a cancelled session ends, with its running calls
// and no one else's.
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

class THost;

class THostServices : public TInterfacedObject, public IkuvHostServices {
 public:
  // session and task: the caller's (0 when it has none).
  THostServices(THost& host, std::string user, std::string group, int32_t session = 0, int32_t task = 0)
      : host_(host), user_(std::move(user)), group_(std::move(group)), session_(session), task_(task) {}
  KUV_INTERFACED(THostServices, IkuvHostServices)

  // TASK, REQUESTID, SESSION, METHOD, USER, STARTED, STEP; the caller's
  // own tasks, or every one for an administrator.
  IntfPtr<IkuvData> TaskList() override;
  // By the request number of the task list's REQUESTID.
  void CancelTask(int32_t requestId) override;
  // SESSIONKEY, SESSION, USER, WORKSTATION, STARTED, LASTCALL: the live
  // sessions, then those of running tasks of no login (the command line's);
  // the caller's own, or every one for an administrator.
  IntfPtr<IkuvData> SessionList() override;
  // Raises "Sessão <key> não encontrada" for a key of no running session.
  void CancelSession(const std::string& sessionKey) override;
  // The journal's fields: those of TaskList and MS, RESULT, PARAMS, STEPS
  // (the steps the task showed, "hh:nn:ss.zzz text" lines) and CALLS (the
  // methods it called, "method=count" lines). Other users' rows only for an
  // administrator.
  IntfPtr<IkuvData> TransLogQuery(const std::string& user, const std::string& transaction, double start, double end,
                                  const std::string& filter) override;
  IntfPtr<IkuvData> TransLogBlame(const std::string& object, const std::string& key) override;
  // Ends the caller's session and cancels its other running tasks.
  void Logout() override;
  void SaveAccessCounts() override;
  // The step of the caller's task (nothing without one).
  void SetStepText(const std::string& text) override;

 private:
  // Whether the caller sees what owner started.
  bool Sees(const std::string& owner) const;

  THost& host_;
  std::string user_, group_;
  int32_t session_, task_;
};

}  // namespace kuv
