#pragma once
// The scheduler's state calls and deliveries in the server: the host's
// "quillomar.relatorios_agenda" transactions, the message transaction
// "quillomar.users.SalvaMsgMulti", and the e-mail queue of the business
// database through the call's data source "quillomar".
#include "reports/schedule/schedule_host.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv::Reports {

class TServerScheduleHost : public TScheduleHost {
 public:
  TServerScheduleHost(IkuvInput& input, IkuvDataPool& context) : input_(input), context_(context) {}

  std::vector<TDueSchedule> ListDue() override;
  bool Start(const Variant& key) override;
  void Store(const Variant& key, const TStoredResult& result) override;
  void SaveMessage(const std::vector<std::string>& users, const std::string& mime) override;
  void QueueMail(const std::string& address, const std::string& subject, const std::string& html) override;
  void Suspend(const Variant& key) override;
  void Fail(const Variant& key, const std::string& message) override;
  void Finish(const Variant& key, const std::string& format, const std::string& message) override;
  void SetProgressText(const std::string& text) override { input_.SetTaskText(text); }

 private:
  IkuvInput& input_;
  IkuvDataPool& context_;
};

}  // namespace kuv::Reports
