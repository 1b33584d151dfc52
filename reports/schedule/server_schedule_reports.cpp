#include "reports/schedule/server_schedule_reports.h"

#include <cryptopp/misc.h>

#include "dimmod/md_prompt.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "reports/methods/report_run.h"
#include "reports/rendering/template/md_html_document.h"
#include "server/common/security/users/root_key.h"
#include "server/common/security/users/user_list.h"
#include "server/common/entry/caller_calls.h"
#include "server/common/security/group_data_filter.h"
#include "server/common/security/kuv_storage.h"
#include "server/common/security/security_group_root.h"
#include "server/common/streams/buffered_temp_stream.h"

namespace kuv::Reports {
namespace {

constexpr int32_t kResultBuffer = 8192;

std::string WholeStream(TStream& stream) {
  std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

}  // namespace

TUserRecipient RecipientOfUser(const TUser& user) {
  return {user.Name(), user.Recipient().empty() ? user.Name() : user.Recipient()};
}

std::vector<TUserRecipient> GroupUserRecipients(TCustomStorage& storage, const TPublicKey& rootKey,
                                                const std::string& groupPath) {
  TUserList users;
  users.SetStorage(&storage);
  users.SetRootKey(rootKey);
  users.LoadGroup(groupPath);
  std::vector<TUserRecipient> recipients;
  for (int32_t i = 0; i < users.Count(); ++i) recipients.push_back(RecipientOfUser(users.Items(i)));
  return recipients;
}

// The scheduler's login and the read-only security root over one storage.
struct TServerScheduleReports::TIdentity {
  TkuvStorage Storage;
  TUserList Users;
  TSecurityGroupRoot Root;

  explicit TIdentity(const TScheduleSettings& settings) {
    Users.SetStorage(&Storage);
    Users.SetRootKey(ReadRootKey());
    std::string password = SchedulePassword(settings);
    try {
      Users.Login(settings.User, password, 0);
    } catch (...) {
      CryptoPP::SecureWipeBuffer(password.data(), password.size());
      throw;
    }
    CryptoPP::SecureWipeBuffer(password.data(), password.size());
    Root.SetKeys(TPrivateKey(), Users.PublicKey(), true);
    Root.SetStorage(&Storage);
  }
};

TServerScheduleReports::TServerScheduleReports(TScheduleSettings settings) : settings_(std::move(settings)) {}

TServerScheduleReports::~TServerScheduleReports() = default;

TServerScheduleReports::TIdentity& TServerScheduleReports::Identity() {
  if (!identity_) identity_ = std::make_unique<TIdentity>(settings_);
  return *identity_;
}

TRendering TServerScheduleReports::Render(const TSchedule& schedule, const std::string& format) {
  MDModel::TMDSimpleFilterList filters;
  filters.ParseText(schedule.Filters);
  TRendering rendering;
  // The schedule row names the report: its run is checked as the scheduler's own calls.
  CallForCaller([&] {
    // A template document's query also reads each record's receiver address.
    TReport report(schedule.Guid, &filters, format, "", "", schedule.PerRecipientHtml ? schedule.Receiver : "");
    TkuvBufferedTempStream output(kResultBuffer);
    if (!schedule.Parameters.empty()) {
      TMemoryStream parameters(schedule.Parameters);
      report.GetRenderer().SetParameters(parameters);
    }
    report.GetRenderer().Render(output);
    // The format asked for names what the bytes are; the page renderers all
    // call themselves "gmprint".
    rendering = {format, report.Document, WholeStream(output)};
  });
  return rendering;
}

std::string TServerScheduleReports::GroupFilter(const std::string& groupPath) {
  TSecurityGroup& group = Identity().Root.GroupByPath(groupPath);
  const int index = group.IndexOfFilter(kStandardDataFilter);
  return index < 0 ? std::string() : group.Filter(index).Text1;
}

std::optional<std::string> TServerScheduleReports::UserGroup(const std::string& userName) {
  try {
    return Identity().Users.FindUser(userName).GroupPath();
  } catch (const Exception&) {
    return std::nullopt;  // no such user (an address, or a name of nobody)
  }
}

const std::vector<TUserRecipient>& TServerScheduleReports::GroupRecipients(const std::string& groupPath) {
  auto found = group_recipients_.find(groupPath);
  if (found != group_recipients_.end()) return found->second;
  TIdentity& identity = Identity();
  return group_recipients_
      .emplace(groupPath, GroupUserRecipients(identity.Storage, identity.Users.RootKey(), groupPath))
      .first->second;
}

// A user reached twice (by path, by name, through a group) gets one copy.
std::vector<std::string> TServerScheduleReports::ExpandUsers(const std::set<std::string>& codes) {
  std::vector<std::string> users;
  std::set<std::string> names, recipients;
  const auto add = [&](const TUserRecipient& user) {
    const bool newUser = user.Name.empty() || names.insert(AnsiUpperCase(user.Name)).second;
    if (newUser && recipients.insert(user.Recipient).second) users.push_back(user.Recipient);
  };
  for (const std::string& code : codes) {
    const TRecipient recipient = RecipientOfCode(code);
    if (recipient.Kind == 0) {
      add(RecipientOfUser(Identity().Users.FindUser(RecipientUserName(recipient))));
    } else if (recipient.Kind == 1) {
      for (const TUserRecipient& user : GroupRecipients(recipient.Text)) add(user);
    } else if (recipient.Kind == 2) {
      // A name that is a user's counts as that user; an address as itself.
      add(UserGroup(recipient.Text) ? TUserRecipient{recipient.Text, recipient.Text} : TUserRecipient{"", recipient.Text});
    }
  }
  return users;
}

std::vector<TTemplatePage> TServerScheduleReports::TemplatePages(const TRendering& rendering,
                                                                 const std::string& receiver) {
  TMemoryStream bytes(rendering.Bytes);
  TMDHtmlDocument document(nullptr, nullptr);
  document.LoadFromStream(bytes);
  std::vector<TTemplatePage> pages;
  for (document.First(); !document.Eof(); document.Next())
    pages.push_back({document.FieldValue(receiver), document.PageText()});
  return pages;
}

}  // namespace kuv::Reports
