#include "reports/schedule/schedule_run.h"

#include <optional>
#include <set>
#include <utility>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/named_mutex.h"
#include "platform/text/cp1252.h"
#include "reports/schedule/delivery_file.h"
#include "reports/schedule/report_mail_message.h"
#include "server/common/log/log_files.h"
#include "server/common/security/group_data_filter.h"

namespace kuv::Reports {
namespace {

constexpr int32_t kScheduleLogLevel = 0;

// Releases the run's lock on every path.
class TLockHeld {
 public:
  explicit TLockHeld(TMutex& mutex) : mutex_(mutex) {}
  ~TLockHeld() { mutex_.Release(); }
  TLockHeld(const TLockHeld&) = delete;
  TLockHeld& operator=(const TLockHeld&) = delete;

 private:
  TMutex& mutex_;
};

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
               "Agendamento " + retaken.Key.ToString() + std::string(" retomado: iniciado há mais de "_w) +
                   std::to_string(settings_.StaleMinutes) +
                   std::string(" minutos por uma execução que não terminou; mensagens não enviadas retiradas da fila: "_w) +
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
      host_.Fail(key, e.Message());
    }
  }

  void Process(const TDueSchedule& due) {
    if (!due.Error.empty()) return host_.Fail(due.Key, due.Error);
    const TSchedule& schedule = due.Schedule;
    const std::vector<TRecipientGroup> groups = BuildRecipientGroups(schedule.Recipients, filters_);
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
      return host_.Fail(schedule.Key, e.Message());
    }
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
      if (!IsSingleAddress(page.Address)) {
        LogWrite(kScheduleLogLevel,
                 "Agendamento " + schedule.Key.ToString() + std::string(": destinatário não é um endereço: "_w) + page.Address,
                 "LOG");
        continue;
      }
      host_.QueueMail(schedule.Key, page.Address, schedule.Message, page.Html);
      recipients.push_back({1, page.Address});
    }
    host_.Store(schedule.Key, {"html", rendering.Bytes, schedule.Parameters, rendering.Document, recipients});
  }

  TScheduleHost& host_;
  TScheduleReports& reports_;
  const TScheduleSettings& settings_;
  TFilterCache filters_;
  std::string last_format_;
  std::optional<Variant> waiting_;  // the schedule whose last calls wait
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

std::string DeliveryFormat(int32_t delivery) {
  switch (delivery) {
    case kDeliverPdfMail:
    case kDeliverPdfFile: return "pdf";
    case kDeliverHtmlMail: return "html";
    default: return "gmprint";
  }
}

bool IsSingleAddress(const std::string& text) {
  return !text.empty() && text.find_first_of(",;\r\n") == std::string::npos;
}

void ProcessSchedules(TScheduleHost& host, TScheduleReports& reports, const TScheduleSettings& settings,
                      const std::string& lockName) {
  TMutex lock(lockName);
  if (!lock.TryAcquire(kScheduleLockWait)) return;
  TLockHeld held(lock);
  TScheduleRun(host, reports, settings).Run();
}

}  // namespace kuv::Reports
