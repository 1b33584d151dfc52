#pragma once
// One request the host runs: who asks, on which data source by default, its
// parameters, its task number and its cancellation. Commands of the request
// run their scripts with it: parameters they did not bind fall back to the
// request's parameters of the same name.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "host/host_calls.h"
#include "host/call_work.h"
#include "host/failed_statements.h"
#include "host/script/cancel_token.h"
#include "host/script/script_environment.h"
#include "server/common/streams/tag_bag.h"

namespace kuv {

class THost;

inline constexpr int32_t kNoRequestId = -1;

// The set a script reads every parameter record of its call from ("#each()
// PARAMS as P"): one row per record, in their order.
inline constexpr const char* kParameterRecordsSet = "PARAMS";

class THostRequest : public IScriptInput {
 public:
  THostRequest(THost& host, std::string method, THostValues params, std::string user, std::string dataSource);
  // A request made by another on the same thread ("#call", in-process calls):
  // same user, group and default data source, cancelled with it.
  THostRequest(THostRequest& outer, std::string method, THostValues params);

  THost& Host() const { return host_; }
  const std::string& Method() const { return method_; }
  const THostValues& Params() const { return params_; }
  // A call with several parameter records: the records after the first. A
  // transaction runs once per record, each in turn as the parameters.
  const std::vector<THostValues>& LaterRecords() const { return later_records_; }
  void SetLaterRecords(std::vector<THostValues> records) { later_records_ = std::move(records); }
  void SetParams(THostValues params) { params_ = std::move(params); }
  // Every parameter record: the parameters, then the later records.
  std::vector<THostValues> ParameterRecords() const;
  const std::string& User() const { return user_; }
  // Only for a request the host makes as another user (call_as_user.h).
  void SetUser(std::string user) { user_ = std::move(user); }
  // The caller's group: the last element of its group path ("USUARIOS"),
  // what every rights check compares.
  const std::string& Group() const { return group_; }
  void SetGroup(std::string group) { group_ = std::move(group); }
  // The data source of commands and transactions that name none.
  const std::string& DataSource() const { return data_source_; }
  void SetDataSource(std::string dataSource) { data_source_ = std::move(dataSource); }
  TCancelToken& Cancel() { return *cancel_; }
  // The failed statements of the outermost request's scripts and of the
  // requests made inside it.
  TFailedStatements& FailedStatements() const { return *failed_statements_; }
  int32_t Task() const { return task_; }
  // The connection (or command line) the request came from; 1 for the command line.
  int32_t Session() const { return session_; }
  void SetSession(int32_t session) { session_ = session; }
  void SetTask(int32_t task) { task_ = task; }
  // The number the caller drew for the request (a network call's request
  // number), by which it is cancelled; kNoRequestId when it came with none.
  int32_t RequestId() const { return request_id_; }
  void SetRequestId(int32_t id) { request_id_ = id; }
  // The caller's context (a package call's context bytes, the command line's
  // --context); a nested request keeps its outer one's.
  const std::string& ContextText() const { return context_text_; }
  void SetContextText(std::string text) { context_text_ = std::move(text); }
  // Made inside another request.
  bool Nested() const { return nested_; }
  // Checked as a call from outside: made from outside, or made on its
  // caller's behalf by a request whose calls are for the caller (caller_calls.h).
  bool CheckedAsCaller() const { return !nested_ || for_caller_; }
  // Whether the calls this request makes now are made on its caller's behalf.
  bool CallsForCaller() const { return calls_for_caller_; }
  void SetCallsForCaller(bool value) { calls_for_caller_ = value; }
  // The groups of the writers of the stored definitions the request runs
  // (definition_writers.h), in the order entered; a nested request starts
  // with its outer one's.
  const std::vector<std::string>& DefinitionWriters() const { return definition_writers_; }
  void EnterDefinition(const std::string& writerGroup) { definition_writers_.push_back(writerGroup); }
  void LeaveDefinition(const std::string& writerGroup);
  // The tags the caller sent with the request (a client recordset's tag bag).
  // The answer came from the request cache: the method did not run.
  bool AnsweredFromCache() const { return answered_from_cache_; }
  void SetAnsweredFromCache() { answered_from_cache_ = true; }
  const TkuvTagBag& Tags() const { return tags_; }
  // The transaction of a library method's call (call_work.h).
  TCallWork& Work() { return work_; }
  void SetTags(const TkuvTagBag& tags) { tags_.Assign(tags); }

  // A fresh environment for one script run of this request.
  TScriptEnvironment Environment();

  // A parameter of the request; without one of that name, "PARAMS" is the
  // set of every parameter record (kParameterRecordsSet).
  std::optional<Variant> Value(const std::string& name) override;

 private:
  Variant ParameterRecordsValue() const;

  THost& host_;
  std::string method_;
  THostValues params_;
  std::vector<THostValues> later_records_;
  std::string user_;
  std::string group_;
  std::string data_source_;
  TCancelToken own_cancel_;
  TCancelToken* cancel_;
  TFailedStatements own_failed_statements_;
  TFailedStatements* failed_statements_;
  int32_t task_ = 0;
  int32_t request_id_ = kNoRequestId;
  int32_t session_ = 1;
  bool nested_ = false;
  bool for_caller_ = false;
  bool calls_for_caller_ = false;
  std::vector<std::string> definition_writers_;
  TkuvTagBag tags_;
  bool answered_from_cache_ = false;
  TCallWork work_;  // last member: rolled back before anything else goes
  std::string context_text_;
};

}  // namespace kuv
