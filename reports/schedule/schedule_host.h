#pragma once
// What a scheduler run asks of its surroundings: the host's state calls and
// deliveries (TScheduleHost), and the reports with the security store
// (TScheduleReports). The server's versions call the host's transactions
// and the report run; tests give their own.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "reports/schedule/recipient_groups.h"
#include "reports/schedule/schedule_row.h"

namespace kuv::Reports {

// A row of the due list: its key, and the schedule or why it cannot be read.
struct TDueSchedule {
  Variant Key;
  TSchedule Schedule;
  std::string Error;  // non-empty: the row is bad and only fails
};

// A result stored for its recipients.
struct TStoredResult {
  std::string Format;
  std::string Data;
  std::string Parameters;
  std::string Schema;
  std::vector<TRecipient> Recipients;
};

// A schedule taken again, with what its dead run had queued and not sent:
// the messages withdrawn and their pending recipients.
struct TRetakenSchedule {
  Variant Key;
  int32_t Messages = 0;
  int32_t Recipients = 0;
  bool ThisInstallation = false;  // started here (else: stale)
};

class TScheduleHost {
 public:
  virtual ~TScheduleHost() = default;
  // Rows without a key are left out (nothing can be said about them).
  virtual std::vector<TDueSchedule> ListDue() = 0;
  // Makes the schedules started more than minutes ago, and those a run of
  // this installation started, due again, their stored results since that
  // start removed and the messages queued since that start withdrawn where
  // not yet sent; the retake's run takes over those sent, and queues no
  // second copy for their recipients. Only a run holding the lock asks: no
  // live run holds such a schedule.
  virtual std::vector<TRetakenSchedule> RetakeStale(int32_t minutes) = 0;
  // True when the host moved the schedule from due to started, recording
  // this installation as its starter. The calls
  // waiting for Commit take effect with the start, in one transaction; when
  // either fails it raises, nothing took effect and the calls still wait.
  virtual bool Start(const Variant& key) = 0;
  virtual void Store(const Variant& key, const TStoredResult& result) = 0;
  // One message (MIME text) saved for each user. Queued messages carry the
  // schedule and its start, for a retake to withdraw them.
  virtual void SaveMessage(const Variant& key, const std::vector<std::string>& users, const std::string& mime) = 0;
  // One e-mail to one address.
  virtual void QueueMail(const Variant& key, const std::string& address, const std::string& subject,
                         const std::string& html) = 0;
  virtual void Suspend(const Variant& key) = 0;
  virtual void Fail(const Variant& key, const std::string& message) = 0;
  virtual void Finish(const Variant& key, const std::string& format, const std::string& message) = 0;
  // The progress text of the call in the host's task list; empty clears it.
  virtual void SetProgressText(const std::string& text) = 0;
  // The deliveries and state calls made since the last Commit (or Start)
  // take effect together, or none of them: Fail drops those not committed.
  // Fail takes effect at once, by itself.
  virtual void Commit() = 0;
};

struct TRendering {
  std::string Format;    // "pdf", "html" or "gmprint": what the bytes are
  std::string Document;  // the document text
  std::string Bytes;
};

// One page of a template document: who gets it, and the page.
struct TTemplatePage {
  std::string Address;
  std::string Html;
};

class TScheduleReports {
 public:
  virtual ~TScheduleReports() = default;
  // The scheduler's login to the security store; raises the login's error.
  virtual void LogIn() = 0;
  // The schedule's report in the format asked for, with its parameters and filters.
  virtual TRendering Render(const TSchedule& schedule, const std::string& format) = 0;
  // The data filter of a security group ("quillomar_std_filter"; empty when none).
  virtual std::string GroupFilter(const std::string& groupPath) = 0;
  // The security group path of a user of the store ("root\VENDAS"); none
  // for a name that is no user's.
  virtual std::optional<std::string> UserGroup(const std::string& userName) = 0;
  // The recipients of the codes' users, in code order, each user once: her
  // recipient identity, or her name when she has none (the sender then
  // fails that recipient and says why).
  virtual std::vector<std::string> ExpandUsers(const std::set<std::string>& codes) = 0;
  // The records of a rendered template document, each with the receiver
  // expression's value and its finished page.
  virtual std::vector<TTemplatePage> TemplatePages(const TRendering& rendering, const std::string& receiver) = 0;
};

}  // namespace kuv::Reports
