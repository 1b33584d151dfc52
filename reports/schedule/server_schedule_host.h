#pragma once
// The scheduler's state calls and deliveries in the server: the host's
// "quillomar.relatorios_agenda" transactions, the message transaction
// "quillomar.users.SalvaMsgMulti", and the e-mail queue of the business
// database through the call's data source "quillomar".
//
// The listing, "erro" and the messages of "SalvaMsgMulti" are calls of their
// own. The other deliveries and the state calls after them wait for Commit or
// the next "iniciar", which run them as the "#CALL"s of one script on the
// call's data source: one database transaction (the scheduler asks the host,
// through the call option, to commit each script of its own when it ends).
// Every transaction forces its pages to disk, so each one saved counts: when
// the host commits the call's transaction on demand (IkuvCallWork), the
// waiting calls run in the call's transaction and are committed with it, and
// the nested calls of the reports rendered in between share that transaction
// as save points instead of each starting one of its own. "erro" and the
// messages of "SalvaMsgMulti" are committed as soon as they are made, as
// their own calls were.
#include <string>
#include <utility>
#include <vector>

#include "reports/schedule/schedule_host.h"
#include "server/common/entry/call_work.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv::Reports {

class TServerScheduleHost : public TScheduleHost {
 public:
  TServerScheduleHost(IkuvInput& input, IkuvDataPool& context);

  std::vector<TDueSchedule> ListDue() override;
  std::vector<TRetakenSchedule> RetakeStale(int32_t minutes) override;
  bool Start(const Variant& key) override;
  void Store(const Variant& key, const TStoredResult& result) override;
  void SaveMessage(const Variant& key, const std::vector<std::string>& users, const std::string& mime) override;
  void QueueMail(const Variant& key, const std::string& address, const std::string& subject,
                 const std::string& html) override;
  void Suspend(const Variant& key) override;
  void Fail(const Variant& key, const std::string& message) override;
  void Finish(const Variant& key, const std::string& format, const std::string& message) override;
  void SetProgressText(const std::string& text) override { input_.SetTaskText(text); }
  void Commit() override;

 private:
  // A "#CALL" of the method waiting for Commit, its rows named label when
  // one is given: its values, then references to earlier calls' rows
  // (":LABEL.FIELD"), named, or by position when names is empty.
  void Defer(const std::string& method, const std::vector<std::string>& names, const std::vector<Variant>& values,
             const std::string& label = "", const std::vector<std::string>& references = {});
  // Runs the waiting calls as one script and forgets them; raises, keeping
  // them, when it fails. The script's result is its last call's.
  IntfPtr<IkuvData> RunWaiting();
  // Makes what the call did so far take effect, when the host commits the
  // call's transaction on demand; otherwise each script already committed.
  void CommitCallWork();

  IkuvInput& input_;
  IkuvDataPool& context_;
  const IntfPtr<IkuvCallWork> call_work_;  // null: the host commits each script by itself
  std::string script_;                                 // the waiting "#CALL"s
  std::vector<std::pair<std::string, Variant>> values_;  // their values, "V0", "V1", ...
  const std::string installation_;  // host name and program folder, which a start records
};

}  // namespace kuv::Reports
