/*
 * Tracks each running request from Start to Finish and then keeps it as a journal row. Start
 * copies what the listing needs out of the request and also stores a pointer to it, through which
 * the cancel methods reach its cancellation; the request must therefore live until Finish. SetStep
 * and NoteCall add to the running entry, and Finish moves that entry into the journal, trimming
 * per user. Every access to the tables is under one lock that is not recursive, so the private
 * helpers expect it to be held already.
 */
#include "host/host_tasks.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/host_methods.h"
#include "host/host_request.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/remote/request_number.h"

namespace kuv {

namespace {

// Words that make a parameter secret wherever they stand in its name
// ("NOVA_SENHA", "SENHA_SMTP", "ApiToken").
constexpr std::array kSecretWords = {"SENHA", "PASSWORD", "PASSWD", "PWD", "SECRET", "TOKEN"};
// The key pair that the root's access list is built with.
constexpr const char* kKeyPairMethod = "users.BuildRootAccessList";
constexpr std::array kKeyPairNames = {"puk", "prk"};
// The screen customisations' "key" is the path of a setting, not a secret.
constexpr std::array kSettingPathMethods = {"INTFCUST.ReadKey", "INTFCUST.WriteKey"};
constexpr const char* kSettingPathName = "key";

bool IsNamedIn(const std::string& name, const auto& names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return AnsiSameText(name, n); });
}

// A secret is tested before its value is turned into text, so it shows as hidden whatever its
// length. Other values longer than the limit drop their whole line rather than being cut: 1024
// bytes stay, 1025 go.
std::string ParamsText(const std::string& method, const THostValues& params) {
  std::string text;
  for (const auto& [name, value] : params) {
    if (value.IsInterface() || value.IsArray()) continue;  // streams, rowsets, arrays
    if (IsSecretParameter(method, name)) {
      text += name + "=" + kHiddenValue + "\r\n";
      continue;
    }
    std::string valueText = value.ToString();
    if (valueText.size() <= kParamTextLimit) text += name + "=" + valueText + "\r\n";
  }
  return text;
}

[[noreturn]] void RaiseMayNotCancel() {
  throw Exception(std::string("Somente o usuário da tarefa ou um administrador pode cancelá-la"_w));
}

}  // namespace

bool IsSecretParameter(const std::string& method, const std::string& name) {
  const std::string upper = UpperCaseAscii(name);
  if (std::any_of(kSecretWords.begin(), kSecretWords.end(),
                  [&](const char* word) { return upper.find(word) != std::string::npos; }))
    return true;
  // Any name ending in KEY is settled here. The exception needs the whole name to be "key", so
  // APIKEY passed to WriteKey still counts as secret.
  if (upper.ends_with("KEY"))
    return !(AnsiSameText(name, kSettingPathName) &&
             std::any_of(kSettingPathMethods.begin(), kSettingPathMethods.end(),
                         [&](const char* m) { return IsMethodNamed(method, m); }));
  return IsMethodNamed(method, kKeyPairMethod) && IsNamedIn(name, kKeyPairNames);
}

int32_t THostTasks::Start(THostRequest& request) {
  THostTask task{0,
                 request.RequestId() == kNoRequestId ? NextRequestNumber() : request.RequestId(),
                 request.Session(),
                 request.Method(),
                 request.User(),
                 Now(),
                 ParamsText(request.Method(), request.Params()),
                 static_cast<int32_t>(1 + request.LaterRecords().size()),
                 {},
                 {},
                 {}};
  // The parameters were turned into text above, before the lock, so large ones do not hold up
  // other requests.
  std::lock_guard g(lock_);
  task.Number = next_++;
  running_.push_back({std::move(task), &request, {}});
  // task was moved from, so the number is read from the stored entry.
  return running_.back().Task.Number;
}

void THostTasks::Finish(int32_t number, int64_t milliseconds, const std::string& result) {
  std::lock_guard g(lock_);
  auto it = RunningEntry(number);
  if (it == running_.end()) return;
  // Each user's window is its own: one user's calls never push out another's.
  size_t& kept = journal_counts_[AnsiUpperCase(it->Task.User)];
  // At the limit the user's oldest row makes room and the count stays at 1000; below it the count
  // grows by one. The count must equal the user's rows in the journal, because the row found is
  // erased without a check.
  if (kept == kJournalSize) {
    journal_.erase(std::find_if(journal_.begin(), journal_.end(),
                                [&](const THostJournalEntry& e) { return AnsiSameText(e.Task.User, it->Task.User); }));
  } else {
    ++kept;
  }
  journal_.push_back({std::move(it->Task), milliseconds, result});  // its entry goes next: nothing is copied
  running_.erase(it);
}

std::vector<THostTasks::TEntry>::iterator THostTasks::RunningEntry(int32_t number) {
  return std::find_if(running_.begin(), running_.end(), [&](const TEntry& e) { return e.Task.Number == number; });
}

void THostTasks::SetStep(int32_t number, const std::string& step) {
  std::lock_guard g(lock_);
  auto it = RunningEntry(number);
  if (it == running_.end()) return;
  it->Step = step;
  THostTask& task = it->Task;
  task.Step = step.substr(0, kStepTextLimit);
  // An empty step clears the one shown but adds nothing to the history.
  if (task.Step.empty()) return;
  if (task.Steps.size() == kStepHistoryLimit) task.Steps.erase(task.Steps.begin());
  task.Steps.push_back({Now(), task.Step});
}

std::string THostTasks::Step(int32_t number) {
  std::lock_guard g(lock_);
  auto it = RunningEntry(number);
  return it == running_.end() ? std::string() : it->Step;
}

void THostTasks::NoteCall(int32_t number, const std::string& method) {
  std::lock_guard g(lock_);
  auto it = RunningEntry(number);
  if (it == running_.end()) return;
  std::vector<THostCall>& calls = it->Task.Calls;
  // A method already listed keeps counting after the list is full; only new names are dropped
  // then.
  auto call = std::find_if(calls.begin(), calls.end(), [&](const THostCall& c) { return AnsiSameText(c.Method, method); });
  if (call != calls.end()) ++call->Count;
  else if (calls.size() < kCalledMethodsLimit) calls.push_back({method, 1});
}

std::vector<THostJournalEntry> THostTasks::Journal(const std::string& filter) {
  std::lock_guard g(lock_);
  std::vector<THostJournalEntry> out;
  // An empty filter is found in every name, so it returns the whole journal.
  std::string upper = AnsiUpperCase(filter);
  for (const auto& e : journal_)
    if (AnsiUpperCase(e.Task.Method).find(upper) != std::string::npos) out.push_back(e);
  return out;
}

std::vector<THostTask> THostTasks::List() {
  std::lock_guard g(lock_);
  std::vector<THostTask> tasks;
  for (const auto& e : running_) tasks.push_back(e.Task);
  return tasks;
}

void THostTasks::Cancel(int32_t requestId, const std::string& user, bool administrator) {
  std::lock_guard g(lock_);
  bool found = false, cancelled = false;
  for (const auto& e : running_) {
    if (e.Task.RequestId != requestId) continue;
    found = true;
    if (!IsOwnerOrAdministrator(e.Task.User, user, administrator)) continue;
    // Finish needs the same lock to remove the entry, so the entry cannot go away during the loop.
    // The task stays listed until its own Finish.
    e.Request->Cancel().Cancel();
    cancelled = true;
  }
  if (!found)
    throw Exception(std::string("Requisição "_w) + std::to_string(requestId) + std::string(" não está em execução"_w));
  // Raised only when every match was refused: one cancelled task among several of the same number
  // is enough to avoid it.
  if (!cancelled) RaiseMayNotCancel();
}

void THostTasks::CancelSession(int32_t session, const std::string& user, bool administrator) {
  std::lock_guard g(lock_);
  for (const auto& e : running_)
    if (e.Task.Session == session) CancelEntry(e, user, administrator);
}

// No user is checked here, so the caller must have settled the right to cancel. except is a task
// number, not a request number.
void THostTasks::CancelSessionExcept(int32_t session, int32_t except) {
  std::lock_guard g(lock_);
  for (const auto& e : running_)
    if (e.Task.Session == session && e.Task.Number != except) e.Request->Cancel().Cancel();
}

bool IsOwnerOrAdministrator(const std::string& owner, const std::string& user, bool administrator) {
  return administrator || AnsiSameText(owner, user);
}

void CheckMayCancel(const std::string& owner, const std::string& user, bool administrator) {
  if (!IsOwnerOrAdministrator(owner, user, administrator)) RaiseMayNotCancel();
}
void THostTasks::CancelEntry(const TEntry& entry, const std::string& user, bool administrator) {
  CheckMayCancel(entry.Task.User, user, administrator);
  entry.Request->Cancel().Cancel();
}

}  // namespace kuv
