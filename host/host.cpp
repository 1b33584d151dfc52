#include "host/host.h"

#include <algorithm>
#include <vector>

#include "host/host_command.h"
#include "host/host_data_pool.h"
#include "host/host_input.h"
#include "host/host_methods.h"
#include "host/host_transactions.h"
#include "host/datasource/disk_room.h"
#include "host/log_settings.h"
#include "host/result_definitions.h"
#include "host/script/script_errors.h"
#include "host/script/script_interpreter.h"
#include "platform/os/program_path.h"
#include "platform/os/threads.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/process/process_info.h"
#include "server/system/caller_rights.h"

namespace kuv {
namespace {

thread_local THostRequest* tRequest = nullptr;

// The task log's result of a call answered from the request cache.
constexpr const char* kCachedResult = "OK (cache)";

// Makes a request the thread's current one for a scope, and a task of the host.
class TRequestScope {
 public:
  TRequestScope(THostTasks& tasks, TWorkstationLog& workstations, THostRequest& request, bool ownTask)
      : tasks_(tasks), request_(request), outer_(tRequest), own_task_(ownTask) {
    // Before the task starts: a workstation name that is refused leaves no task behind.
    if (own_task_ && !request.Nested()) workstations.Count(ContextWorkstation(request.ContextText()));
    if (own_task_) request.SetTask(tasks.Start(request));
    tRequest = &request;
  }
  ~TRequestScope() {
    tRequest = outer_;
    if (own_task_)
      tasks_.Finish(request_.Task(), static_cast<int64_t>(GetTickCount64() - started_),
                    request_.AnsweredFromCache() ? kCachedResult : result_);
  }
  void SetResult(std::string result) { result_ = std::move(result); }
  TRequestScope(const TRequestScope&) = delete;
  TRequestScope& operator=(const TRequestScope&) = delete;

 private:
  THostTasks& tasks_;
  THostRequest& request_;
  THostRequest* outer_;
  bool own_task_;
  uint64_t started_ = GetTickCount64();
  std::string result_ = "OK";
};

// A caller outside the pass-through group reads a failure (in its answer and
// in its tasks' journal) without the statements that failed in the
// request's scripts, and a full disk as the one text of a full disk; the
// server's log keeps the whole text. A request made
// inside another hands its caller's library the same text, as the library
// may show it in a page or a cell.
std::string TextTheCallerReads(const THostRequest& request, const std::string& text) {
  if (AnsiSameText(request.Group(), PassThroughGroup())) return text;
  // The engine's text of a full disk names the database file's absolute path.
  std::string shown = TellsADiskFull(text) ? std::string(kDiskFullText) : request.FailedStatements().Hidden(text);
  if (shown != text) LogWrite(0, request.Method() + ": " + text, kHostLog);
  return shown;
}

bool IsNotFoundHere(const std::string& text, const std::string& method) {
  return text == MethodNotFoundText(method, 1) || text == MethodNotFoundText(method, 2);
}

}  // namespace

THost::THost(THostOptions options)
    : options_(std::move(options)),
      data_sources_(TDataSourceSettings::Load()),
      workstations_(ProgramFolder()),
      cache_(ProgramFolder() + "cache/", IsCacheableMethod) {
  RemoveAbandonedProcessInfoBlocks();  // of hosts and libraries killed before they could remove them
  EnableTransactionScripts();
}

THost::~THost() = default;

THostRequest* THost::CurrentRequest() { return tRequest; }

THostRequest& THost::OuterRequest() {
  if (!tRequest) throw Exception("No request is running on this thread");
  return *tRequest;
}

IntfPtr<THostOutput> THost::Call(const std::string& method, const THostValues& params, const std::string& dataSource,
                                 const std::string& context) {
  THostRequest request(*this, method, params, options_.User, dataSource);
  request.SetGroup(options_.Group);
  request.SetContextText(context);
  return Run(request);
}

IntfPtr<THostOutput> THost::CallScript(const std::string& dataSource, const std::string& script,
                                       const THostValues& params) {
  THostRequest request(*this, "script", params, options_.User, dataSource);
  request.SetGroup(options_.Group);
  return InRequest(request, [&] { return RunTransaction(request, script); });
}

IntfPtr<THostOutput> THost::Run(THostRequest& request) {
  return InRequest(request, [&] {
    CheckTopLevelAccess(request);
    return cache_.Answer(request, [&] { return RunChecked(request); });
  });
}

IntfPtr<THostOutput> THost::RunChecked(THostRequest& request) {
  if (THostMethod own = FindHostMethod(request.Method())) return own(request);
  if (auto script = TransactionScript(request.Method())) {
    // A script that walks the set of parameter records runs once for all of them.
    const std::string answerDefinition = WantsDynamicResult(request.Tags()) ? std::string() : request.Method();
    IntfPtr<THostOutput> output = ScriptWalksSet(*script, kParameterRecordsSet)
                                      ? RunTransaction(request, *script, answerDefinition)
                                      : RunTransactionPerRecord(request, *script, answerDefinition);
    ConformTransactionOutput(request, *output);
    DescribeDynamicOutput(request, *output);
    HideFromTopLevel(request, *output);
    EndSessionsOfChangedUsers(request);
    return output;
  }
  request.Work().Begin();
  IntfPtr<THostOutput> output = RunLibraryMethod(request);
  ConformRequestedOutput(request, *output);
  DescribeDynamicOutput(request, *output);
  request.Work().Commit();
  return output;
}

void THost::RunUntracked(THostRequest& request, const std::function<void()>& body) {
  TRequestScope scope(tasks_, workstations_, request, false);
  IntfPtr<THostServerContext> server(new THostServerContext(request, options_.Log));
  TServerContextScope serverScope(server.get());
  body();
}

IntfPtr<THostOutput> THost::InRequest(THostRequest& request, const std::function<IntfPtr<THostOutput>()>& body) {
  // A request made inside an untracked one has no task to share, and takes none.
  bool nested = tRequest != nullptr && (request.Task() != 0 || request.Nested());
  if (nested) tasks_.NoteCall(request.Task(), request.Method());  // the outer task's (none: nothing)
  TRequestScope scope(tasks_, workstations_, request, !nested);
  IntfPtr<THostServerContext> server(new THostServerContext(request, options_.Log));
  TServerContextScope serverScope(server.get());
  try {
    return body();
  } catch (const std::exception& e) {
    std::string shown = TextTheCallerReads(request, e.what());
    scope.SetResult(shown);
    if (shown != e.what()) throw Exception(shown);
    throw;
  }
}

IntfPtr<THostOutput> THost::RunTransaction(THostRequest& request, const std::string& script,
                                          const std::string& answerDefinition) {
  TScriptParams params;
  for (const auto& [name, value] : request.Params()) params.Set(name, value);
  IntfPtr<THostOutput> output(new THostOutput);
  if (TScriptRows rows = RunScript(request, {}, script, params, answerDefinition)) output->SetResult(rows.get());
  return output;
}

IntfPtr<THostOutput> THost::RunTransactionPerRecord(THostRequest& request, const std::string& script,
                                                   const std::string& answerDefinition) {
  if (request.LaterRecords().empty()) return RunTransaction(request, script, answerDefinition);
  request.Work().Begin();  // one database transaction for all the records
  IntfPtr<THostOutput> output = RunTransaction(request, script, answerDefinition);
  for (const THostValues& record : request.LaterRecords()) {
    request.SetParams(record);
    output = RunTransaction(request, script, answerDefinition);
  }
  request.Work().Commit();
  return output;
}

const TMethodLibrary* THost::RoutedLibrary(const std::string& method, std::string& rest) const {
  size_t dot = method.find('.');
  if (dot == std::string::npos || method.find('.', dot + 1) == std::string::npos) return nullptr;
  for (const auto& lib : libraries_)
    if (AnsiSameText(lib->Name(), std::string_view(method).substr(0, dot))) {
      rest = method.substr(dot + 1);
      return lib.get();
    }
  return nullptr;
}

IntfPtr<THostOutput> THost::CallLibrary(const TMethodLibrary& lib, THostRequest& request, const std::string& method,
                                        std::string& error) {
  // Only a failing call writes here, and only its text is read: not zeroed, not allocated.
  char buffer[kMaxErrorText + 1];
  buffer[0] = '\0';
  IntfPtr<THostInput> input(new THostInput(request));
  IntfPtr<THostOutput> output(new THostOutput);
  output->SetCallText(method);
  output->SetResultMethod(request.Method());
  IntfPtr<THostDataPool> context(new THostDataPool(request));
  if (lib.Call(method.c_str(), input.get(), output.get(), context.get(), buffer) == 0) return output;
  error = buffer;
  return {};
}

IntfPtr<THostOutput> THost::RunLibraryMethod(THostRequest& request) {
  if (libraries_.empty()) throw Exception(MethodNotFoundText(request.Method(), 2));
  std::string error, rest;
  if (const TMethodLibrary* lib = RoutedLibrary(request.Method(), rest)) {
    if (auto output = CallLibrary(*lib, request, rest, error)) return output;
    throw Exception(error);
  }
  for (const auto& lib : libraries_) {
    if (auto output = CallLibrary(*lib, request, request.Method(), error)) return output;
    if (!IsNotFoundHere(error, request.Method()) || lib == libraries_.back()) throw Exception(error);
  }
  throw Exception(MethodNotFoundText(request.Method(), 2));  // not reached: the last library answers above
}

TScriptRows THost::RunScript(THostRequest& request, const std::string& dataSource, const std::string& script,
                             const TScriptParams& params, const std::string& answerDefinition) {
  TScriptEnvironment env = request.Environment();
  env.Params = params;
  env.AnswerDefinition = answerDefinition;
  const std::string& ds = dataSource.empty() ? request.DataSource() : dataSource;
  TFirebirdConnection& connection = data_sources_.Connection(ds);
  std::shared_ptr<const TParsedScript> parsed = ParsedScript(script);
  request.Work().Join(connection, parsed->Kind);
  try {
    return kuv::RunScript(connection, *parsed, env);
  } catch (const EStatementError& e) {
    request.FailedStatements().Add(e.Statement(), request.Method());
    throw;
  }
}

IntfPtr<IkuvData> THost::Call(const std::string& method, const std::vector<TScriptCallArgument>& arguments) {
  // Positional arguments take the names of the method's parameters, in order.
  std::vector<std::string> names;
  bool positional = std::any_of(arguments.begin(), arguments.end(), [](const auto& a) { return a.Name.empty(); });
  if (positional) names = ParameterNames(method);
  THostValues params;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (!arguments[i].Name.empty()) {
      params.emplace_back(arguments[i].Name, arguments[i].Value);
    } else if (i < names.size()) {
      params.emplace_back(names[i], arguments[i].Value);
    } else {
      throw Exception("Argumento " + std::to_string(i + 1) + std::string(" sem parâmetro correspondente em "_w) + method);
    }
  }
  THostRequest nested(OuterRequest(), method, params);
  IntfPtr<THostOutput> out = Run(nested);
  return out->ResultRows();
}

THostValues THost::CallNested(const std::string& method, const THostValues& params) {
  THostRequest nested(OuterRequest(), method, params);
  IntfPtr<THostOutput> out = Run(nested);
  std::vector<THostValues> rows = out->Rows();
  return rows.empty() ? THostValues{} : rows.front();
}

}  // namespace kuv
