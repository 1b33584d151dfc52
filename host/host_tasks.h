#pragma once
// The requests running in the host, by task number, so that the host
// services can list them and cancel them by request number, and the journal
// of the last finished ones (the transaction log). Only the user who made a
// request, or an administrator, may cancel it.
#include <cstdint>
#include <mutex>
#include <string>
#include <deque>
#include <unordered_map>
#include <vector>

namespace kuv {

class THostRequest;

// A text the method showed while it ran, and when.
struct THostStep {
  double Time = 0;  // the platform's date-time
  std::string Text;
};

// A method or business transaction the request called inside itself, and
// how many times.
struct THostCall {
  std::string Method;
  int32_t Count = 0;
};

struct THostTask {
  int32_t Number = 0;
  // The request number the caller drew (a network call's); a request that
  // came with none draws one as clients do, so every task has one.
  int32_t RequestId = 0;
  int32_t Session = 0;
  std::string Method;
  std::string User;
  double Started = 0;  // the platform's date-time
  // The request's parameters as text, "NAME=text" lines; values longer than
  // kParamTextLimit (uploads, documents) and rowsets are left out, so the
  // journal stays small; secrets (IsSecretParameter) read kHiddenValue.
  std::string Params;
  // The parameter records the request carried: its parameters and the later ones.
  int32_t Records = 1;
  // What the method says it is doing (its progress text), empty when
  // nothing; at most kStepTextLimit bytes are kept.
  std::string Step;
  // What the task did, kept with its journal entry: the steps it showed
  // (texts that were not empty), oldest first, the latest kStepHistoryLimit
  // of them; and the methods it called, in the order of their first call, at
  // most kCalledMethodsLimit different ones.
  std::vector<THostStep> Steps;
  std::vector<THostCall> Calls;
};

inline constexpr size_t kParamTextLimit = 1024;
inline constexpr size_t kStepTextLimit = 255;
inline constexpr size_t kStepHistoryLimit = 64;
inline constexpr size_t kCalledMethodsLimit = 64;
inline constexpr const char* kHiddenValue = "***";

// Parameters the journal never keeps: names holding SENHA, PASSWORD,
// PASSWD, PWD, SECRET or TOKEN anywhere, names ending in KEY, and the key
// pair ("puk", "prk") of users.BuildRootAccessList; names ignore case.
bool IsSecretParameter(const std::string& method, const std::string& name);

struct THostJournalEntry {
  THostTask Task;
  int64_t Milliseconds = 0;
  std::string Result;  // "OK" or the error text
};

// Whether user sees and cancels what owner started: its own, or anyone's
// for an administrator (names ignore case).
bool IsOwnerOrAdministrator(const std::string& owner, const std::string& user, bool administrator);
// Raises the refusal below unless user is the owner or an administrator.
void CheckMayCancel(const std::string& owner, const std::string& user, bool administrator);

class THostTasks {
 public:
  int32_t Start(THostRequest& request);
  void Finish(int32_t number, int64_t milliseconds, const std::string& result);
  // The running task's step, added to its steps when not empty; nothing for
  // a task that is not running.
  void SetStep(int32_t number, const std::string& step);
  // The running task's step as set, whole (the listing keeps only its start);
  // empty for a task that is not running.
  std::string Step(int32_t number);
  // Counts a call the running task made inside itself.
  void NoteCall(int32_t number, const std::string& method);
  std::vector<THostTask> List();
  // Cancels the running tasks of that request number which the user may
  // cancel (numbers drawn by different clients may meet). Raises
  // "Requisição <n> não está em execução" when none runs, or, when every one
  // is another user's and the user is no administrator, "Somente o usuário
  // da tarefa ou um administrador pode cancelá-la".
  void Cancel(int32_t requestId, const std::string& user, bool administrator);
  // Cancels every task of a session, with the same rule.
  void CancelSession(int32_t session, const std::string& user, bool administrator);
  // Cancels every task of a session except one (the caller's own request).
  void CancelSessionExcept(int32_t session, int32_t except);
  // The finished requests whose method contains the filter (ignoring case),
  // oldest first: the last kJournalSize of each user (names ignore case).
  std::vector<THostJournalEntry> Journal(const std::string& filter);

  static constexpr size_t kJournalSize = 1000;

 private:
  struct TEntry {
    THostTask Task;
    THostRequest* Request;
    std::string Step;  // whole: a data filter in it is read by the task's calls
  };
  std::mutex lock_;
  void CancelEntry(const TEntry& entry, const std::string& user, bool administrator);
  std::vector<TEntry>::iterator RunningEntry(int32_t number);  // under lock_; end() when none

  std::vector<TEntry> running_;
  std::deque<THostJournalEntry> journal_;                   // oldest first
  std::unordered_map<std::string, size_t> journal_counts_;  // rows kept per upper-cased user
  int32_t next_ = 1;
};

}  // namespace kuv
