#include "reports/schedule/schedule_run.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/core/exception.h"
#include "platform/mail/email_address.h"
#include "platform/os/files.h"
#include "platform/os/named_mutex.h"
#include "platform/text/cp1252.h"
#include "platform/text/ansi_case.h"
#include "reports/schedule/delivery_file.h"
#include "reports/schedule/report_mail_message.h"
#include "server/common/log/log_files.h"
#include "server/common/security/group_data_filter.h"

namespace kuv::Reports {
namespace {

constexpr int32_t kScheduleLogLevel = 0;

class TScheduleRun {
 public:
  TScheduleRun(TScheduleHost& host, TScheduleReports& reports, const TScheduleSettings& settings)
      : host_(host),
        reports_(reports),
        settings_(settings),
        filters_([this](const std::string& path) { return reports_.GroupFilter(path); }) {}

  // The login comes before any start: a start made before a login that
  // fails would leave its schedule started, never to run again.
  void Run() {
    RetakeStale();
    const std::vector<TDueSchedule> due = host_.ListDue();
    if (due.empty()) return;
    reports_.LogIn();
    for (const TDueSchedule& schedule : due)
      if (Started(schedule.Key)) Process(schedule);
    Settle();
  }

 private:
  void RetakeStale() {
    for (const TRetakenSchedule& retaken : host_.RetakeStale(settings_.StaleMinutes))
      LogWrite(kScheduleLogLevel,
               "Agendamento " + retaken.Key.ToString() +
                   (retaken.ThisInstallation
                        ? std::string(" retomado: iniciado nesta instalação por uma execução que não terminou "
                                      "(parada do servidor, processo encerrado)"_w)
                        : std::string(" retomado: iniciado há mais de "_w) + std::to_string(settings_.StaleMinutes) +
                              std::string(" minutos por uma execução que não terminou"_w)) +
                   std::string("; mensagens não enviadas retiradas da fila: "_w) +
                   std::to_string(retaken.Messages) + " (" + std::to_string(retaken.Recipients) +
                   std::string(" destinatários pendentes)"_w),
               "LOG");
  }

  // The previous schedule's last calls take effect with this start. When
  // the two fail together, each is tried by itself: a failing finish gives
  // its own schedule the error, and a start that fails counts as refused.
  bool Started(const Variant& key) {
    std::optional<bool> started = TryStart(key);
    if (!started && waiting_) {
      Settle();
      started = TryStart(key);
    }
    return started.value_or(false);
  }

  std::optional<bool> TryStart(const Variant& key) {
    try {
      return host_.Start(key);
    } catch (const Exception&) {
      return std::nullopt;
    }
  }

  // The waiting calls of the last processed schedule, by themselves.
  void Settle() {
    if (!waiting_) return;
    const Variant key = *std::exchange(waiting_, std::nullopt);
    try {
      host_.Commit();
    } catch (const Exception& e) {
      host_.Fail(key, ScheduleErrorText(e.Message()));
    }
  }

  void Process(const TDueSchedule& due) {
    if (!due.Error.empty()) return host_.Fail(due.Key, due.Error);
    TSchedule schedule = due.Schedule;
    schedule.Recipients = AcceptedRecipients(schedule);
    const std::vector<TRecipientGroup> groups =
        BuildRecipientGroups(schedule.Recipients, filters_, [this](const TRecipient& r) { return FilterKeyOf(r); });
    // The start took effect before anything rendered, so a run that dies
    // leaves the schedule started. Each group's deliveries take effect with
    // the state call after them (the last group's with the finish, which
    // waits for the next start): a schedule is never left finished without
    // its result, nor with a stored result but still started.
    try {
      for (size_t i = 0; i < groups.size(); ++i) {
        ProcessGroup(schedule, groups[i]);
        if (i + 1 < groups.size()) host_.Commit();
      }
      if (!schedule.Immediate) host_.Finish(schedule.Key, last_format_, schedule.Message);
      waiting_ = schedule.Key;
    } catch (const Exception& e) {
      return host_.Fail(schedule.Key, ScheduleErrorText(e.Message()));
    }
  }

  // The group of a user of the store, asked once per run.
  const std::optional<std::string>& UserGroup(const std::string& name) {
    auto found = user_groups_.find(name);
    if (found == user_groups_.end()) found = user_groups_.emplace(name, reports_.UserGroup(name)).first;
    return found->second;
  }

  // A user is rendered with her own group's filter, whatever the row's path
  // or kind; groups and addresses keep the row's key.
  std::string FilterKeyOf(const TRecipient& recipient) {
    const std::string name = RecipientUserName(recipient);
    if (name.empty()) return GroupKeyOf(recipient);
    const std::optional<std::string>& group = UserGroup(name);
    return group ? UserGroupKey(*group) : GroupKeyOf(recipient);
  }

  // A user path naming a group the user is not in is refused (logged): she
  // would otherwise get that group's data.
  std::vector<TRecipient> AcceptedRecipients(const TSchedule& schedule) {
    std::vector<TRecipient> accepted;
    for (const TRecipient& recipient : schedule.Recipients) {
      if (recipient.Kind == 0) {
        const std::string name = RecipientUserName(recipient);
        const std::optional<std::string>& group = UserGroup(name);
        const std::string named = GroupKeyOf(recipient);
        if (group && !named.empty() && !AnsiSameText(UserGroupKey(*group), named)) {
          LogWrite(kScheduleLogLevel,
                   "Agendamento " + schedule.Key.ToString() + std::string(": destinatário "_w) + recipient.Text +
                       std::string(" recusado: o usuário "_w) + name + std::string(" é do grupo "_w) + *group,
                   "LOG");
          continue;
        }
      }
      accepted.push_back(recipient);
    }
    return accepted;
  }

  void ProcessGroup(const TSchedule& schedule, const TRecipientGroup& group) {
    const TRendering rendering = Render(schedule, group);
    last_format_ = rendering.Format;
    Deliver(schedule, group, rendering);
    if (schedule.Immediate) host_.Suspend(schedule.Key);
  }

  // The group's filter is the call's progress text while its report renders.
  TRendering Render(const TSchedule& schedule, const TRecipientGroup& group) {
    host_.SetProgressText("FILTER:" + group.Filter);
    try {
      TRendering rendering = reports_.Render(schedule, DeliveryFormat(schedule.Delivery));
      host_.SetProgressText("");
      return rendering;
    } catch (const Exception& e) {
      host_.SetProgressText("");
      if (DataFilterErrorOf(e.Message()) != TDataFilterError::None) throw Exception(DataFilterFailure(group, e.Message()));
      throw;
    } catch (...) {
      host_.SetProgressText("");
      throw;
    }
  }

  void Deliver(const TSchedule& schedule, const TRecipientGroup& group, const TRendering& rendering) {
    if (schedule.PerRecipientHtml) return MailTemplatePages(schedule, rendering);
    switch (schedule.Delivery) {
      case kDeliverPdfMail: MailOut(schedule, group, PdfMail(schedule, rendering)); break;
      case kDeliverHtmlMail: MailOut(schedule, group, HtmlMail(schedule, rendering)); break;
      case kDeliverPdfFile:
        WriteFileAtomic(DeliveryFilePath(settings_.DeliveryRoot, schedule.BodyText, schedule.Description), rendering.Bytes);
        break;
      default: Store(schedule, rendering, CodesAsRecipients(group)); break;
    }
    if (!schedule.Initiator.empty()) Store(schedule, rendering, {TRecipient{0, schedule.Initiator}});
  }

  static std::string PdfMail(const TSchedule& schedule, const TRendering& rendering) {
    const std::string subject =
        schedule.Message.empty() ? std::string("Relatório "_w) + schedule.Description : schedule.Message;
    return BuildReportMailMessage(schedule.BodyText, subject, "relatorio.pdf", rendering.Bytes, schedule.Attachments);
  }

  static std::string HtmlMail(const TSchedule& schedule, const TRendering& rendering) {
    return BuildReportMailMessage(HtmlReportMailBody(schedule.BodyText, rendering.Bytes), schedule.Description, "", "",
                                  {});
  }

  void MailOut(const TSchedule& schedule, const TRecipientGroup& group, const std::string& mime) {
    host_.SaveMessage(schedule.Key, reports_.ExpandUsers(group.Codes), mime);
  }

  static std::vector<TRecipient> CodesAsRecipients(const TRecipientGroup& group) {
    std::vector<TRecipient> recipients;
    for (const std::string& code : group.Codes) recipients.push_back(RecipientOfCode(code));
    return recipients;
  }

  void Store(const TSchedule& schedule, const TRendering& rendering, std::vector<TRecipient> recipients) {
    host_.Store(schedule.Key, {rendering.Format, rendering.Bytes, schedule.Parameters, rendering.Document,
                               std::move(recipients)});
  }

  // Each record's page to the address the receiver expression gives it; the
  // whole document is stored for the schedule's recipients and those addresses.
  void MailTemplatePages(const TSchedule& schedule, const TRendering& rendering) {
    std::vector<TRecipient> recipients = schedule.Recipients;
    for (const TTemplatePage& page : reports_.TemplatePages(rendering, schedule.Receiver)) {
      if (page.Address.empty()) continue;
      // One record that names no mailbox fails no other: it is skipped.
      const std::optional<std::string> address = MailboxAddress(page.Address);
      if (!address) {
        LogWrite(kScheduleLogLevel,
                 "Agendamento " + schedule.Key.ToString() + std::string(": destinatário não é um endereço: "_w) + page.Address,
                 "LOG");
        continue;
      }
      host_.QueueMail(schedule.Key, *address, schedule.Message, page.Html);
      recipients.push_back({1, *address});
    }
    host_.Store(schedule.Key, {"html", rendering.Bytes, schedule.Parameters, rendering.Document, recipients});
  }

  TScheduleHost& host_;
  TScheduleReports& reports_;
  const TScheduleSettings& settings_;
  TFilterCache filters_;
  std::string last_format_;
  std::optional<Variant> waiting_;  // the schedule whose last calls wait
  std::map<std::string, std::optional<std::string>> user_groups_;
};

}  // namespace

std::string DataFilterFailure(const TRecipientGroup& group, const std::string& error) {
  std::set<std::string> paths;
  for (const std::string& code : group.Codes) {
    std::string key = GroupKeyOf(RecipientOfCode(code));
    if (key.ends_with('\\')) key.pop_back();
    if (!key.empty()) paths.insert(key);
  }
  std::string names;
  for (const std::string& path : paths) names += (names.empty() ? "" : ", ") + path;
  const std::string path = paths.empty() ? std::string("PATH") : *paths.begin();
  const std::string fault = DataFilterErrorOf(error) == TDataFilterError::Database
                                ? std::string(" falha no banco de dados"_w)
                                : std::string(" não compila na linguagem de condições do modelo"_w);
  return "O filtro de dados " + std::string(kStandardDataFilter) + " \"" + group.Filter + std::string("\" do grupo "_w) +
         names + fault + std::string("; escreva-o de novo com: kuvhost group add "_w) + path + " --filter \"" +
         kStandardDataFilter + std::string("=<condição>\" (por exemplo cliente.uf = 'SP'). "_w) + error;
}

std::string ScheduleErrorText(std::string message) {
  for (const char* mark : {"\n(comando de ", "\n#CALL"})
    if (const size_t at = message.find(mark); at != std::string::npos) message.erase(at);
  while (!message.empty() && (message.back() == '\r' || message.back() == ' ')) message.pop_back();
  return message;
}

std::string DeliveryFormat(int32_t delivery) {
  switch (delivery) {
    case kDeliverPdfMail:
    case kDeliverPdfFile: return "pdf";
    case kDeliverHtmlMail: return "html";
    default: return "gmprint";
  }
}

void ProcessSchedules(TScheduleHost& host, TScheduleReports& reports, const TScheduleSettings& settings,
                      const std::string& lockName) {
  TMutex lock(lockName);
  if (!lock.TryAcquire(kScheduleLockWait)) return;
  TMutexLock held(lock, std::adopt_lock);
  TScheduleRun(host, reports, settings).Run();
}

}  // namespace kuv::Reports
