#include "server/common/remote/client_recordset.h"

#include "platform/os/threads.h"
#include "server/common/defs/debug_output.h"
#include "server/common/entry/broker_bridge.h"
#include "server/common/log/log_files.h"
#include "server/common/objects/main_thread.h"
#include "server/common/process/activity_list.h"
#include "server/common/remote/call_address.h"
#include "server/common/remote/client_settings.h"
#include "server/common/remote/execute_call.h"
#include "server/common/remote/execute_threads.h"
#include "server/common/remote/remote_error.h"
#include "server/common/remote/request_number.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv {

namespace {

constexpr uint32_t kWaitSlice = 100;  // ms a waiting call waits for a main-thread call at a time

// Runs a routine when the scope ends, however it ends.
template <class Routine>
class TFinally {
 public:
  explicit TFinally(Routine routine) : routine_(std::move(routine)) {}
  ~TFinally() { routine_(); }
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;

 private:
  Routine routine_;
};

std::string ElapsedSince(uint64_t start) { return std::to_string(GetTickCount64() - start); }

bool RunsInServer() { return CurrentServerContext().get() != nullptr; }

}  // namespace

TkuvClientRecordset::TkuvClientRecordset() { header_.SetResultKind(crkRows); }

TkuvClientRecordset::~TkuvClientRecordset() { DetachThread(); }

void TkuvClientRecordset::SetDescription(const std::string& text) {
  if (text != AsyncKey()) DetachThread();
  TkuvRecordset::SetDescription(text);
}

void TkuvClientRecordset::SetOption(uint8_t option) {
  if (option != AsyncSwitch()) DetachThread();
  TkuvRecordset::SetOption(option);
}

bool TkuvClientRecordset::Eof() { return (complete_ || executing_) && TkuvRecordset::Eof(); }

void TkuvClientRecordset::SetDefinitionName(const std::string& text) {
  TCallAddress address = SplitCallAddress(text);
  server_address_ = address.ServerAddress;
  data_source_ = address.DataSource;
  call_name_ = address.MethodName;
  TkuvRecordset::SetDefinitionName(address.MethodName);
}

void TkuvClientRecordset::SchemaChanged() {
  if (pending_calls_ == 0) TkuvRecordset::SchemaChanged();
}

void TkuvClientRecordset::CancelRequest() { ExecuteThreads().CancelAll(RequestNumber()); }

void TkuvClientRecordset::Execute(TkuvRecordset& params) {
  Tags().SetTag(kDataSourceTag, data_source_);
  PrepareParameters(params);
  header_.SetResultKind(0);
  header_.SetTotal(0);
  header_.SetCompression(false);
  header_.SetRequestNumber(NextRequestNumber());
  const uint8_t mode = PageSize() > 0 ? 3 : 0;
  SetError(false, {});
  if (on_before_call_) on_before_call_(*this, header_, params);
  const std::string name = DefinitionName();
  LogWrite(1, "KUVCLIENT_CALL_START " + name, "LOG");
  const uint64_t start = GetTickCount64();
  bool queued;
  {
    TFinally logEnd([&] { LogWrite(1, "KUVCLIENT_CALL_END " + name + " " + ElapsedSince(start), "LOG"); });
    queued = Dispatch(params, mode);
  }
  OutputDebugString("kuvclient: Calling " + name + (queued ? " async" : ":" + ElapsedSince(start)));
  RecountRecords();
}

void TkuvClientRecordset::PrepareParameters(TkuvRecordset& params) {
  if (params.Modified()) {
    if (params.RecordCount() == 0)
      params.PostNew();
    else
      params.Update();
  }
  params.First();
  Tags().ForEach([&](const std::string& tag, const std::string& value) { params.Tags().SetTag(tag, value); });
}

bool TkuvClientRecordset::Dispatch(TkuvRecordset& params, uint8_t mode) {
  header_.SetVersion(Schema() ? Schema()->GetVersion() : 0);
  header_.SetMethodName(DefinitionName());
  header_.SetMode(mode);
  if (mode == 3) header_.SetRecordCount(PageSize());
  executing_ = true;
  ++pending_calls_;
  const bool inServer = RunsInServer();
  if (!inServer && (AsyncSwitch() != 0 || WaitAsync())) {
    QueueCall(params, mode);
    return true;
  }
  RunSynchronously(params, mode, inServer);
  return false;
}

void TkuvClientRecordset::RunSynchronously(TkuvRecordset& params, uint8_t mode, bool inServer) {
  activity_id_ = inServer ? -1 : ActivityListInstance().Start(call_name_ + " em " + server_address_);
  TFinally finish([&] {
    if (!inServer) ActivityListInstance().Finish(activity_id_);
  });
  TRemoteCallArgs args;
  args.ServerAddress = server_address_;
  args.DefinitionLevel = DefinitionLevel();
  args.Mode = mode;
  if (!inServer)
    args.Progress = [activity = activity_id_](TkuvPackageReader*, int32_t percent, bool&) {
      ReportCallProgress(activity, percent);
    };
  std::string errorText;
  try {
    ExecuteCall(args, header_, params, *this, errorText);
  } catch (...) {
    CallEnded();
    throw;
  }
  CompleteCall(header_, this, errorText);
}

void TkuvClientRecordset::QueueCall(TkuvRecordset& params, uint8_t mode) {
  try {
    if (!execute_thread_) execute_thread_ = ExecuteThreads().ThreadForKey(AsyncKey());
    auto task = std::make_unique<TkuvExecuteThread::TTask>(call_name_ + " em " + server_address_);
    task->Recordset = this;
    task->Header = header_;
    task->RequestNumber = header_.RequestNumber();
    task->Mode = mode;
    task->Parameters = std::make_unique<TkuvRecordset>();
    task->Parameters->CopyFrom(params, false, true);
    task->Result = std::make_unique<TkuvRecordset>();
    if (Schema()) {  // the answer's compact definitions keep what this recordset's say
      auto known = std::make_unique<TKUVSymbolDefs>();
      known->Assign(*Schema());
      task->Result->SetFieldDefs(std::move(known));
    }
    task->Deliver = &TkuvClientRecordset::DeliverQueued;
    task->ServerAddress = server_address_;
    task->FreeRecordset = free_after_delivery_;
    task->DefinitionLevel = DefinitionLevel();
    execute_thread_->Enqueue(std::move(task));
  } catch (...) {
    CallEnded();  // a call that was not queued is not pending
    throw;
  }
  if (AsyncSwitch() == 0) WaitForQueuedCall();
}

void TkuvClientRecordset::WaitForQueuedCall() {
  TFinally detach([&] { DetachThread(); });
  while (pending_calls_ > 0 && !ApplicationTerminated()) {
    if (IsMainThread())
      CheckSynchronize(kWaitSlice);
    else
      Sleep(10);
  }
}

void TkuvClientRecordset::CompleteCall(const TkuvCallHeader& header, TkuvRecordset* result,
                                       const std::string& errorText) {
  header_ = header;
  const uint8_t kind = header.ResultKind();
  if (kind == crkError || kind == crkNoData) {
    complete_ = true;
    if (kind == crkNoData) Clear();  // an answer without data leaves no rows of an earlier call
  } else {
    complete_ = kind == crkRows;
    if (result && result != this) Get(*result);
    TkuvRecordset::Execute();
  }
  CallEnded();
  if (kind == crkError) SetError(true, errorText);
  if (on_call_complete_) on_call_complete_(*this);
  if (kind == crkError && RaiseErrors() && AsyncSwitch() == 0) RaiseRemoteError(errorText);
}

void TkuvClientRecordset::RaiseRemoteError(const std::string& errorText) {
  std::string message = ExpandMacroCaption(errorText, 0);
  if (TkuvClientCfg::Debug()) message = std::string(kDebugErrorPrefix) + message;
  SetError(true, message);
  throw EkuvRemoteError(message);
}

void TkuvClientRecordset::CallEnded() {
  if (pending_calls_ > 0) --pending_calls_;
  executing_ = false;
}

void TkuvClientRecordset::CallsAbandoned(int32_t count) {
  int32_t left = std::max(0, pending_calls_ - count);
  pending_calls_ = left;
  executing_ = left > 0;
}

void TkuvClientRecordset::DetachThread() {
  if (!execute_thread_ || RunsInServer()) return;
  std::shared_ptr<TkuvExecuteThread> thread = std::move(execute_thread_);
  thread->AbandonCalls(this);
  ExecuteThreads().ReleaseThread(thread->Key(), !delivering_);
}

void TkuvClientRecordset::DeliverQueued(TkuvClientRecordset& recordset, TkuvExecuteThread::TTask& task) {
  recordset.delivering_ = true;
  TFinally done([&] {
    recordset.delivering_ = false;
    ActivityListInstance().Finish(task.ActivityNumber);
  });
  recordset.CompleteCall(task.Header, task.Result.get(), task.ErrorText);
}

}  // namespace kuv
