#include "host/host_services.h"

#include <algorithm>

#include "host/host.h"
#include "host/script/script_rows.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

bool IsAdministrator(const std::string& group) { return AnsiSameText(group, kAdministratorGroup); }

// Starts a row with the task's fields; the caller posts it.
void AppendTask(TkuvRecordsetData& rows, const THostTask& t) {
  rows.Append();
  rows.SetField("TASK", t.Number);
  rows.SetField("SESSION", t.Session);
  rows.SetField("METHOD", t.Method);
  rows.SetField("USER", t.User);
  rows.SetField("STARTED", Variant::FromDate(t.Started));
}

const std::vector<TScriptColumn> kTaskColumns = {
    {"TASK", kuvftInteger, 0}, {"SESSION", kuvftInteger, 0}, {"METHOD", kuvftString, 255},
    {"USER", kuvftString, 64}, {"STARTED", kuvftDateTime, 0}};

// The journal entries that pass, as rows: the reader's own, or anyone's for
// an administrator.
template <class Passes>
TScriptRows JournalRows(THost& host, const std::string& reader, bool administrator, Passes passes) {
  auto columns = kTaskColumns;
  columns.push_back({"MS", kuvftInteger, 0});
  columns.push_back({"RESULT", kuvftMemo, 0});
  columns.push_back({"PARAMS", kuvftMemo, 0});
  TScriptRows rows = NewScriptRows(columns);
  for (const auto& e : host.Tasks().Journal("")) {
    if (!passes(e.Task) || !(administrator || AnsiSameText(e.Task.User, reader))) continue;
    AppendTask(*rows, e.Task);
    rows->SetField("MS", static_cast<int32_t>(e.Milliseconds));
    rows->SetField("RESULT", e.Result);
    rows->SetField("PARAMS", e.Task.Params);
    rows->Post();
  }
  return rows;
}

// library.prefix of a method name: all but its last part.
std::string ObjectOf(const std::string& method) { return method.substr(0, std::min(method.rfind('.'), method.size())); }

bool HasParamText(const std::string& params, const std::string& key) {
  size_t start = 0;
  while (start < params.size()) {
    size_t end = std::min(params.find("\r\n", start), params.size());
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
    AppendTask(*rows, t);
    rows->Post();
  }
  return IntfPtr<IkuvData>(rows.get());
}

void THostServices::CancelTask(int32_t task) { host_.Tasks().Cancel(task, user_, IsAdministrator(group_)); }

IntfPtr<IkuvData> THostServices::SessionList() {
  TScriptRows rows = NewScriptRows(
      {{"SESSIONKEY", kuvftString, 20}, {"SESSION", kuvftInteger, 0}, {"USER", kuvftString, 64}});
  std::vector<std::pair<int32_t, std::string>> seen;
  for (const auto& t : host_.Tasks().List()) {
    std::pair<int32_t, std::string> s{t.Session, t.User};
    if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
    seen.push_back(s);
    rows->Append();
    rows->SetField("SESSIONKEY", std::to_string(s.first));
    rows->SetField("SESSION", s.first);
    rows->SetField("USER", s.second);
    rows->Post();
  }
  return IntfPtr<IkuvData>(rows.get());
}

void THostServices::CancelSession(const std::string& sessionKey) {
  for (const auto& t : host_.Tasks().List())
    if (std::to_string(t.Session) == sessionKey) {
      host_.Tasks().CancelSession(t.Session, user_, IsAdministrator(group_));
      return;
    }
  throw Exception(std::string("Sessão "_w) + sessionKey + std::string(" não encontrada"_w));
}

IntfPtr<IkuvData> THostServices::TransLogQuery(const std::string& user, const std::string& transaction, double start,
                                               double end, const std::string& filter) {
  TScriptRows rows = JournalRows(host_, user_, IsAdministrator(group_), [&](const THostTask& t) {
    return (user.empty() || AnsiSameText(t.User, user)) && (transaction.empty() || AnsiSameText(t.Method, transaction)) &&
           (start == 0 || t.Started >= start) && (end == 0 || t.Started <= end);
  });
  if (!filter.empty()) rows->SetFilter(filter);
  return IntfPtr<IkuvData>(rows.get());
}

IntfPtr<IkuvData> THostServices::TransLogBlame(const std::string& object, const std::string& key) {
  TScriptRows rows = JournalRows(host_, user_, IsAdministrator(group_), [&](const THostTask& t) {
    return AnsiSameText(ObjectOf(t.Method), object) && HasParamText(t.Params, key);
  });
  return IntfPtr<IkuvData>(rows.get());
}

void THostServices::Logout() { host_.Tasks().CancelSessionExcept(session_, task_); }

}  // namespace kuv
