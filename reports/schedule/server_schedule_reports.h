#pragma once
// The scheduler's reports and security store in the server. Reports run as
// the caller, through the report run of "reports.process". The scheduler's
// identity (its user's login), the security root (holding only the public
// key) and the group user lists are made on first use and live for the run.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reports/schedule/schedule_host.h"
#include "reports/schedule/schedule_settings.h"

namespace kuv {
class TCustomStorage;
class TkuvStorage;
class TUser;
class TUserList;
class TSecurityGroupRoot;
struct TPublicKey;
}  // namespace kuv

namespace kuv::Reports {

// A user as a mail recipient: her recipient identity, or her name when she
// has none.
struct TUserRecipient {
  std::string Name;
  std::string Recipient;
};
TUserRecipient RecipientOfUser(const TUser& user);

// The users stored in exactly that group path as recipients, each record
// checked against the root key.
std::vector<TUserRecipient> GroupUserRecipients(TCustomStorage& storage, const TPublicKey& rootKey,
                                                const std::string& groupPath);

class TServerScheduleReports : public TScheduleReports {
 public:
  explicit TServerScheduleReports(TScheduleSettings settings);
  ~TServerScheduleReports() override;

  void LogIn() override { Identity(); }
  TRendering Render(const TSchedule& schedule, const std::string& format) override;
  std::string GroupFilter(const std::string& groupPath) override;
  std::optional<std::string> UserGroup(const std::string& userName) override;
  std::vector<std::string> ExpandUsers(const std::set<std::string>& codes) override;
  std::vector<TTemplatePage> TemplatePages(const TRendering& rendering, const std::string& receiver) override;

 private:
  struct TIdentity;
  TIdentity& Identity();
  // The recipient identities of a group's users, read once per run.
  const std::vector<TUserRecipient>& GroupRecipients(const std::string& groupPath);

  TScheduleSettings settings_;
  std::unique_ptr<TIdentity> identity_;
  std::map<std::string, std::vector<TUserRecipient>> group_recipients_;
};

}  // namespace kuv::Reports
