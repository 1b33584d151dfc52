/*
 * Looks up display values on a background thread, so asking for one does not wait for the remote
 * call. RequestValue queues a request and signals the worker; its pass groups queued requests by
 * transaction, sends one call per group and writes the answers to the cache, where TryGetValue
 * finds them. Queue, cache and event each have their own lock, while worker_lock_ guards the
 * worker, the user count and the server. The resolver's destructor ends the worker first, because
 * the queue and cache the worker uses are declared after it and would otherwise be destroyed
 * before it.
 */
#include "client/methodviews/async_lookup_resolver.h"

#include <algorithm>
#include <chrono>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/debug_output.h"
#include "server/common/objects/stream_istream_adapter.h"
#include "server/common/remote/client_recordset.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/remote/remote_error.h"
#include "server/common/streams/buffered_temp_stream.h"

namespace kuv {

namespace {
constexpr int32_t kResolvedValueBuffer = 8192;

// The display value of the answer's current row: Null, or a stream over a
// copy of the first field's stored bytes.
Variant ResolvedValue(TkuvRecordset& answer) {
  if (answer.FieldCount() == 0 || answer.IsNull(0)) return Variant::Null();
  const std::string& bytes = answer.FieldData(0);
  auto stream = std::make_unique<TkuvBufferedTempStream>(kResolvedValueBuffer);
  stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream->Seek(0, SeekOrigin::Begin);
  return Variant(StreamToIStream(std::move(stream)));
}
}  // namespace

// ---- queue and cache ---------------------------------------------------------------------------

void TLockedQueue::Push(std::unique_ptr<TAsyncRequest> request) {
  std::lock_guard<std::mutex> hold(lock_);
  items_.push_front(std::move(request));
}

std::unique_ptr<TAsyncRequest> TLockedQueue::Pop() {
  std::lock_guard<std::mutex> hold(lock_);
  if (items_.empty()) return nullptr;
  std::unique_ptr<TAsyncRequest> first = std::move(items_.front());
  items_.pop_front();
  return first;
}

void TLockedQueue::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  items_.clear();
}

// Sees only what still waits: a request the worker has popped no longer counts, even while its
// call runs.
bool TLockedQueue::HasTransaction(const std::string& transaction) {
  std::lock_guard<std::mutex> hold(lock_);
  if (transaction.empty()) return !items_.empty();
  for (const auto& item : items_)
    if (AnsiSameText(item->Transaction, transaction)) return true;
  return false;
}

bool TAnsiTextLess::operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }

bool TLockedStringList::Find(const std::string& key, Variant& value) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = items_.find(key);
  if (found == items_.end()) return false;
  value = found->second->Value;
  return true;
}

void TLockedStringList::AddIfMissing(const std::string& key, const Variant& value) {
  std::lock_guard<std::mutex> hold(lock_);
  if (items_.find(key) == items_.end()) items_.emplace(key, std::make_unique<TAsyncResult>(TAsyncResult{value}));
}

void TLockedStringList::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  items_.clear();
}

size_t TLockedStringList::Count() {
  std::lock_guard<std::mutex> hold(lock_);
  return items_.size();
}

// ---- worker --------------------------------------------------------------------------------------

TAsyncWorker::TAsyncWorker(TAsyncLookupResolver& resolver, std::string server)
    : resolver_(resolver), server_(std::move(server)), thread_([this] { Execute(); }) {}

// Terminate comes first so that the worker starts no further group once the cancelled call
// returns. A failing cancel is only logged, because join must still run: destroying a thread that
// is still joinable ends the process.
TAsyncWorker::~TAsyncWorker() {
  Terminate();
  if (const int32_t request = in_flight_.exchange(0); request != 0) {
    try {
      std::vector<Variant> ignored;
      KuvCallValues(std::string(kCancelMethod), {}, std::vector<Variant>{Variant(request)}, ignored, server_);
    } catch (const std::exception& error) {
      OutputDebugString(std::string("AsyncLookResolverError:") + error.what());
    }
  }
  thread_.join();
}

void TAsyncWorker::Signal() {
  std::lock_guard<std::mutex> hold(event_lock_);
  // The flag stays set while the worker is busy, so a signal sent during a pass is not lost;
  // several such signals merge into one.
  signalled_ = true;
  event_.notify_one();
}

void TAsyncWorker::Terminate() {
  terminated_ = true;
  Signal();
}

// The auto-reset event: true when it was signalled within the wait.
bool TAsyncWorker::WaitForSignal() {
  std::unique_lock<std::mutex> hold(event_lock_);
  if (!event_.wait_for(hold, std::chrono::milliseconds(kWaitMs), [this] { return signalled_; })) return false;
  signalled_ = false;
  return true;
}

// Runs on thread_, which is declared last so that the flags and the event exist before the thread
// starts. An exception must not leave this function, as that would end the process.
void TAsyncWorker::Execute() {
  while (!terminated_) {
    if (!WaitForSignal() || terminated_) continue;
    try {
      Pass();
    } catch (const std::exception& error) {
      OutputDebugString(std::string("AsyncLookupResolver critical error:") + error.what());
    }
  }
}

void TAsyncWorker::Pass() {
  std::vector<TGroup> groups;
  int32_t taken = 0;
  // Signals from RequestValue may have merged into the one already consumed, so a pass that fills
  // up wakes the worker again itself. With 120 queued, the passes take 50, 50 and 20, and the last
  // does not signal.
  while (taken < kMaxRequestsPerPass) {
    std::unique_ptr<TAsyncRequest> request = resolver_.queue_.Pop();
    if (!request) break;
    ++taken;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const TGroup& g) { return AnsiSameText(g.Transaction, request->Transaction); });
    if (group == groups.end()) group = groups.insert(groups.end(), TGroup{request->Transaction, {}});
    group->Requests.push_back(std::move(request));
  }
  // The rest waits for the next pass.
  if (taken == kMaxRequestsPerPass) Signal();
  for (TGroup& group : groups) {
    if (terminated_) return;
    Resolve(group);
    resolver_.settled_ += group.Requests.size();
  }
}

void TAsyncWorker::Resolve(TGroup& group) {
  TkuvRecordset params;
  params.SetDefinitionName(group.Transaction);
  for (const auto& request : group.Requests) {
    params.Append();
    for (size_t i = 0; i < request->Values.size() && static_cast<int32_t>(i) < params.FieldCount(); ++i)
      params.SetValueByIndex(static_cast<int32_t>(i), request->Values[i]);
    params.PostNew();
  }
  TkuvClientRecordset answer;
  answer.SetResultDefinitions(true);
  answer.SetDefinitionName(group.Transaction);
  answer.SetServerAddress(server_);
  // Notes the request number before the call goes out, so the destructor can name it in a cancel.
  answer.SetOnBeforeCall([this](TkuvClientRecordset&, TkuvCallHeader& header, TkuvRecordset&) {
    in_flight_.exchange(header.RequestNumber());
  });
  bool failed = false;
  try {
    answer.Execute(params);
    if (answer.HasError()) throw Exception(answer.ErrorText());
  } catch (const std::exception& error) {
    OutputDebugString(std::string("AsyncLookResolverError:") + error.what());
    answer.Reset();
    failed = true;
  }
  in_flight_.exchange(0);
  if (failed) return;
  answer.First();
  // Next runs even when the key was cached already, which keeps row i with request i; two equal
  // requests use two rows, and the second leaves the first's value in place.
  for (const auto& request : group.Requests) {
    const std::string key = TAsyncLookupResolver::Key(request->Transaction, request->Values);
    Variant cached;
    if (!resolver_.cache_.Find(key, cached)) resolver_.cache_.AddIfMissing(key, answer.Eof() ? Variant() : ResolvedValue(answer));
    answer.Next();
  }
}

// ---- resolver ------------------------------------------------------------------------------------

TAsyncLookupResolver::~TAsyncLookupResolver() { worker_.reset(); }

std::string TAsyncLookupResolver::Key(const std::string& transaction, const std::vector<Variant>& values) {
  std::string key = transaction;
  for (const Variant& value : values) key += "|" + (value.IsNull() || value.IsEmpty() ? std::string() : value.ToString());
  return key;
}

void TAsyncLookupResolver::AddUser() {
  std::lock_guard<std::mutex> hold(worker_lock_);
  ++users_;
}

void TAsyncLookupResolver::RemoveUser() {
  std::unique_ptr<TAsyncWorker> ending;
  {
    std::lock_guard<std::mutex> hold(worker_lock_);
    if (--users_ > 0) return;
    users_ = 0;
    // Only moved out here and destroyed after the lock is released, so others needing worker_lock_
    // are not held up while the thread is joined. The queue and cache are cleared after that, when
    // this worker can no longer add to them.
    ending = std::move(worker_);
  }
  ending.reset();
  queue_.Clear();
  cache_.Clear();
}

bool TAsyncLookupResolver::TryGetValue(const std::string& transaction, const std::vector<Variant>& values,
                                       Variant& value) {
  return cache_.Find(Key(transaction, values), value);
}

void TAsyncLookupResolver::RequestValue(const std::string& transaction, const std::vector<Variant>& values) {
  // Held throughout so that RemoveUser cannot take the worker away between its creation and the
  // signal. The push precedes the signal so the woken worker finds the request.
  std::lock_guard<std::mutex> hold(worker_lock_);
  if (!worker_) worker_ = std::make_unique<TAsyncWorker>(*this, server_);
  queue_.Push(std::make_unique<TAsyncRequest>(TAsyncRequest{transaction, values}));
  ++requested_;
  worker_->Signal();
}

bool TAsyncLookupResolver::IsPending(const std::string& transaction) { return queue_.HasTransaction(transaction); }

void TAsyncLookupResolver::SetServer(const std::string& server) {
  std::lock_guard<std::mutex> hold(worker_lock_);
  // A running worker keeps the copy it was made with; the new server applies from the next worker
  // on.
  server_ = server;
}

TAsyncLookupResolver& AsyncLookupResolver() {
  static TAsyncLookupResolver resolver;
  return resolver;
}

}  // namespace kuv
