/*
 * Lists tasks, sessions and journal entries as row sets for one caller, and passes that caller's
 * cancellations and logout on to the host's tables. The caller's user, group, session and task are
 * set at construction and decide what a method shows or touches. A listing starts from fixed
 * columns, walks the host's entries, skips those the caller neither owns nor may see as an
 * administrator, and posts a row for what is left. The two journal methods share JournalRows and
 * differ in the test they hand it.
 */
#include "host/host_services.h"

#include <algorithm>
#include <charconv>

#include "host/host.h"
#include "host/script/script_rows.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/security/admin_group.h"
#include "platform/values/date_time.h"

namespace kuv {
namespace {

// Starts a row with the task's fields; the caller posts it.
void AppendTask(TkuvRecordsetData& rows, const THostTask& t) {
  rows.Append();
  rows.SetField("TASK", t.Number);
  rows.SetField("REQUESTID", t.RequestId);
  rows.SetField("SESSION", t.Session);
  rows.SetField("METHOD", t.Method);
  rows.SetField("USER", t.User);
  rows.SetField("STARTED", Variant::FromDate(t.Started));
  rows.SetField("STEP", t.Step);
}

// JournalRows copies this list and appends its own columns, so a column added here shows up in the
// task list and in the journal alike, and AppendTask has to fill it for both.
const std::vector<TScriptColumn> kTaskColumns = {
    {"TASK", kuvftInteger, 0}, {"REQUESTID", kuvftInteger, 0}, {"SESSION", kuvftInteger, 0}, {"METHOD", kuvftString, 255},
    {"USER", kuvftString, 64}, {"STARTED", kuvftDateTime, 0}, {"STEP", kuvftString, static_cast<int32_t>(kStepTextLimit)}};

// A task's steps, a line each: the time (to the millisecond), a blank, the text.
std::string StepsText(const std::vector<THostStep>& steps) {
  std::string text;
  for (const THostStep& step : steps) text += FormatDateTime("hh:nn:ss.zzz", step.Time) + " " + step.Text + "\r\n";
  return text;
}

// The methods a task called, a line each: "method=count".
std::string CallsText(const std::vector<THostCall>& calls) {
  std::string text;
  for (const THostCall& call : calls) text += call.Method + "=" + std::to_string(call.Count) + "\r\n";
  return text;
}

// The journal entries that pass, as rows: the reader's own, or anyone's for
// an administrator.
template <class Passes>
TScriptRows JournalRows(THost& host, const std::string& reader, bool administrator, Passes passes) {
  auto columns = kTaskColumns;
  columns.push_back({"MS", kuvftInteger, 0});
  columns.push_back({"RESULT", kuvftMemo, 0});
  columns.push_back({"PARAMS", kuvftMemo, 0});
  columns.push_back({"STEPS", kuvftMemo, 0});
  columns.push_back({"CALLS", kuvftMemo, 0});
  TScriptRows rows = NewScriptRows(columns);
  for (const auto& e : host.Tasks().Journal("")) {
    // The caller's test only narrows: an entry that passes it is still dropped when it belongs to
    // someone else and the reader is no administrator.
    if (!passes(e.Task) || !IsOwnerOrAdministrator(e.Task.User, reader, administrator)) continue;
    AppendTask(*rows, e.Task);
    rows->SetField("MS", static_cast<int32_t>(e.Milliseconds));
    rows->SetField("RESULT", e.Result);
    rows->SetField("PARAMS", e.Task.Params);
    rows->SetField("STEPS", StepsText(e.Task.Steps));
    rows->SetField("CALLS", CallsText(e.Task.Calls));
    rows->Post();
  }
  return rows;
}

// library.prefix of a method name: all but its last part.
std::string ObjectOf(const std::string& method) { return method.substr(0, std::min(method.rfind('.'), method.size())); }

// True when some "name=value" line of params has exactly key as its value, whatever the name. With
// "ID=42\r\nNAME=X" and key "42", the first line ends at 5 and its equals sign is at 2, so the two
// characters from 3 are compared and match.
bool HasParamText(const std::string& params, const std::string& key) {
  size_t start = 0;
  while (start < params.size()) {
    size_t end = std::min(params.find("\r\n", start), params.size());
    // The search does not stop at the line's end, so a line without an equals sign finds one
    // further on, or npos. Both fail the test against end, and the line is passed over.
    size_t equals = params.find('=', start);
    if (equals < end && params.compare(equals + 1, end - equals - 1, key) == 0) return true;
    start = end + 2;
  }
  return false;
}

}  // namespace

IntfPtr<IkuvData> THostServices::TaskList() {
  TScriptRows rows = NewScriptRows(kTaskColumns);
  for (const auto& t : host_.Tasks().List()) {
    if (!Sees(t.User)) continue;
    AppendTask(*rows, t);
    rows->Post();
  }
  return IntfPtr<IkuvData>(rows.get());
}

bool THostServices::Sees(const std::string& owner) const {
  return IsOwnerOrAdministrator(owner, user_, IsAdminGroup(group_));
}

void THostServices::SetStepText(const std::string& text) { host_.Tasks().SetStep(task_, text); }

void THostServices::CancelTask(int32_t requestId) { host_.Tasks().Cancel(requestId, user_, IsAdminGroup(group_)); }

IntfPtr<IkuvData> THostServices::SessionList() {
  TScriptRows rows = NewScriptRows({{"SESSIONKEY", kuvftString, 20},
                                    {"SESSION", kuvftInteger, 0},
                                    {"USER", kuvftString, 64},
                                    {"WORKSTATION", kuvftString, 64},
                                    {"STARTED", kuvftDateTime, 0},
                                    {"LASTCALL", kuvftDateTime, 0}});
  // Leaves the row open: each loop below sets the further fields it knows and then posts.
  auto add = [&](int32_t number, const std::string& user) {
    rows->Append();
    rows->SetField("SESSIONKEY", std::to_string(number));
    rows->SetField("SESSION", number);
    rows->SetField("USER", user);
  };
  std::vector<int32_t> seen;
  for (const THostSessionInfo& s : host_.Sessions().List()) {
    // Noted before the visibility check, so that the second loop does not take a login hidden from
    // this caller for a session of no login.
    seen.push_back(s.Number);
    if (!Sees(s.Caller.User)) continue;
    add(s.Number, s.Caller.User);
    rows->SetField("WORKSTATION", s.Workstation);
    rows->SetField("STARTED", Variant::FromDate(s.Started));
    rows->SetField("LASTCALL", Variant::FromDate(s.LastCall));
    rows->Post();
  }
  // The command line's requests run in a session of no login.
  for (const auto& t : host_.Tasks().List()) {
    if (std::find(seen.begin(), seen.end(), t.Session) != seen.end()) continue;
    // Several tasks of one session give a single row, with the user and start of the first one
    // listed. WORKSTATION and LASTCALL stay unset, as a task carries neither.
    seen.push_back(t.Session);
    if (!Sees(t.User)) continue;
    add(t.Session, t.User);
    rows->SetField("STARTED", Variant::FromDate(t.Started));
    rows->Post();
  }
  return IntfPtr<IkuvData>(rows.get());
}

void THostServices::CancelSession(const std::string& sessionKey) {
  int32_t number = 0;
  auto [end, error] = std::from_chars(sessionKey.data(), sessionKey.data() + sessionKey.size(), number);
  // The whole key must be a number that fits 32 bits: "12" passes, while "12a", an empty key or an
  // overflowing one does not, and then ends in the exception below.
  bool parsed = error == std::errc() && end == sessionKey.data() + sessionKey.size();
  if (auto session = parsed ? host_.Sessions().Find(number) : std::nullopt) {
    // The rule first: a refused caller ends nothing.
    CheckMayCancel(session->Caller.User, user_, IsAdminGroup(group_));
    host_.Sessions().End(number);
    // The session is ended first, so that its key admits no new call while the running ones are
    // cancelled. The administrator flag is simply true because the caller's right was checked
    // above.
    host_.Tasks().CancelSession(number, user_, true);
    return;
  }
  // No live login has this number, but a task may still run under it. There is no session to end,
  // so the caller's real administrator flag goes along with the cancellation.
  for (const auto& t : host_.Tasks().List())
    if (parsed && t.Session == number) return host_.Tasks().CancelSession(t.Session, user_, IsAdminGroup(group_));
  throw Exception(std::string("Sessão "_w) + sessionKey + std::string(" não encontrada"_w));
}

IntfPtr<IkuvData> THostServices::TransLogQuery(const std::string& user, const std::string& transaction, double start,
                                               double end, const std::string& filter) {
  TScriptRows rows = JournalRows(host_, user_, IsAdminGroup(group_), [&](const THostTask& t) {
    // An empty text or a zero time leaves that condition out. Both time bounds are inclusive and
    // apply to the moment the task started, not to when it finished.
    return (user.empty() || AnsiSameText(t.User, user)) && (transaction.empty() || AnsiSameText(t.Method, transaction)) &&
           (start == 0 || t.Started >= start) && (end == 0 || t.Started <= end);
  });
  if (!filter.empty()) rows->SetFilter(filter);
  return IntfPtr<IkuvData>(rows.get());
}

IntfPtr<IkuvData> THostServices::TransLogBlame(const std::string& object, const std::string& key) {
  TScriptRows rows = JournalRows(host_, user_, IsAdminGroup(group_), [&](const THostTask& t) {
    // A method "a.b.c" belongs to object "a.b"; a name without a dot is its own object. The object
    // is compared without regard to case, the key exactly.
    return AnsiSameText(ObjectOf(t.Method), object) && HasParamText(t.Params, key);
  });
  return IntfPtr<IkuvData>(rows.get());
}

void THostServices::Logout() {
  // The caller's own task is spared, since it is the one running this logout and still has to
  // answer.
  host_.Tasks().CancelSessionExcept(session_, task_);
  host_.Sessions().End(session_);
}

void THostServices::SaveAccessCounts() { host_.Workstations().Save(); }

}  // namespace kuv
