#pragma once
// The host of our own: method libraries loaded by path, business
// transactions read from interface library files, data sources, and the
// requests that run methods and transactions, each with its input, output,
// call context and server context on the calling thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/datasource/data_source_pool.h"
#include "host/host_calls.h"
#include "host/host_output.h"
#include "host/host_request.h"
#include "host/host_server_context.h"
#include "host/host_sessions.h"
#include "host/host_tasks.h"
#include "host/method_library.h"
#include "host/request_cache.h"
#include "host/script/script_environment.h"
#include "host/script/script_rows.h"
#include "host/workstation_log.h"

namespace kuv {

// The caller of `kuvhost call` and `script`; over the network the caller
// is the session's.
struct THostOptions {
  std::string User = "kuvhost";
  std::string Group = "USUARIOS";
  THostLogOptions Log;
};

class THost : public IScriptCallHandler {
 public:
  explicit THost(THostOptions options);
  ~THost();
  void LoadLibrary(const std::string& path) { libraries_.push_back(std::make_unique<TMethodLibrary>(path)); }

  // Runs a business transaction or a library method as a new request on
  // the calling thread; raises its error text.
  IntfPtr<THostOutput> Call(const std::string& method, const THostValues& params, const std::string& dataSource = {},
                            const std::string& context = {});
  // Runs a script on a data source as a new request on the calling thread,
  // as Call runs a method: a task of the host, with its user and its
  // cancellation, so that the script's "#call"s run inside it.
  // params: the script's parameters (":NAME").
  IntfPtr<THostOutput> CallScript(const std::string& dataSource, const std::string& script,
                                  const THostValues& params = {});
  // Runs body on the calling thread for a request of the host's own, with
  // its server context installed: the in-process calls body makes run as
  // nested requests, but the request is no task, leaves no journal row and
  // is checked for no right (the host's login reads the security store so).
  void RunUntracked(THostRequest& request, const std::function<void()>& body);
  // Runs a request: a business transaction (an interface with a script) on
  // the request's data source, else a method of the libraries, asked in the
  // order they were loaded (one that does not know the name passes it on).
  // A call of a read-only method may be answered from the request cache
  // (request_cache.h), after the host's own checks.
  IntfPtr<THostOutput> Run(THostRequest& request);
  // Runs a script for a request on a data source (empty: the request's);
  // answerDefinition as TScriptEnvironment's.
  TScriptRows RunScript(THostRequest& request, const std::string& dataSource, const std::string& script,
                        const TScriptParams& params, const std::string& answerDefinition = {});

  // "#call" of a script and nested calls: a request made by the current one.
  IntfPtr<IkuvData> Call(const std::string& method, const std::vector<TScriptCallArgument>& arguments) override;
  THostValues CallNested(const std::string& method, const THostValues& params);

  const THostOptions& Options() const { return options_; }
  TDataSourcePool& DataSources() { return data_sources_; }
  THostTasks& Tasks() { return tasks_; }
  THostSessions& Sessions() { return sessions_; }
  TWorkstationLog& Workstations() { return workstations_; }
  // The request running on this thread; nil outside one.
  static THostRequest* CurrentRequest();

 private:
  // Run after the host's checks, without the cache.
  IntfPtr<THostOutput> RunChecked(THostRequest& request);
  // Runs body as the request: the thread's current request, a task of its
  // own unless it is nested, and its server context.
  IntfPtr<THostOutput> InRequest(THostRequest& request, const std::function<IntfPtr<THostOutput>()>& body);
  // The script's answer in answerDefinition's result definitions where it
  // can be made in them at once (empty: in its own columns).
  IntfPtr<THostOutput> RunTransaction(THostRequest& request, const std::string& script,
                                      const std::string& answerDefinition = {});
  // Once per parameter record, all in one database transaction.
  IntfPtr<THostOutput> RunTransactionPerRecord(THostRequest& request, const std::string& script,
                                               const std::string& answerDefinition);
  // A library method: "kuvsystem.system.now" goes to the library named
  // kuvsystem as "system.now" when two or more parts remain; other names go
  // to the libraries in the order they were loaded.
  IntfPtr<THostOutput> RunLibraryMethod(THostRequest& request);
  const TMethodLibrary* RoutedLibrary(const std::string& method, std::string& rest) const;
  // The call's output, or nil with the library's error text.
  IntfPtr<THostOutput> CallLibrary(const TMethodLibrary& lib, THostRequest& request, const std::string& method,
                                   std::string& error);
  THostRequest& OuterRequest();  // raises outside a request

  THostOptions options_;
  std::vector<std::unique_ptr<TMethodLibrary>> libraries_;
  TDataSourcePool data_sources_;
  THostTasks tasks_;
  THostSessions sessions_;
  TWorkstationLog workstations_;
  THostRequestCache cache_;
};

}  // namespace kuv
