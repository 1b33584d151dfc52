#pragma once
// TAsyncLookupResolver: the process-wide resolver of lookup display values
// for grid cells. Grids ask the cache (TryGetValue) and queue what it lacks
// (RequestValue); one worker thread sends the queue in passes of at most 50
// requests, newest first, with one synchronous call per transaction carrying
// one parameter row per request (key value i into parameter i). Row i of the
// answer belongs to request i; its first field is the display value: Null,
// or a stream over a copy of the field's stored bytes. Requests beyond the
// rows of a call that succeeded are cached empty; a failed call caches
// nothing, so the next repaint asks again.
//
// Cache key: the transaction followed, per key value, by "|" and the value's
// text (Null and Empty give ""); keys compare ignoring case.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

struct TAsyncRequest {
  std::string Transaction;
  std::vector<Variant> Values;
};

struct TAsyncResult {
  Variant Value;
};

// Pending requests, pushed and popped at the front.
class TLockedQueue {
 public:
  void Push(std::unique_ptr<TAsyncRequest> request);
  std::unique_ptr<TAsyncRequest> Pop();  // nullptr when empty
  void Clear();
  // With an empty name: whether anything is queued.
  bool HasTransaction(const std::string& transaction);

 private:
  std::mutex lock_;
  std::deque<std::unique_ptr<TAsyncRequest>> items_;
};

struct TAnsiTextLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// The cache: key text to result, sorted ignoring case.
class TLockedStringList {
 public:
  bool Find(const std::string& key, Variant& value);
  // Adds the value unless the key is there already.
  void AddIfMissing(const std::string& key, const Variant& value);
  void Clear();
  size_t Count();

 private:
  std::mutex lock_;
  std::map<std::string, std::unique_ptr<TAsyncResult>, TAnsiTextLess> items_;
};

class TAsyncLookupResolver;

class TAsyncWorker {
 public:
  TAsyncWorker(TAsyncLookupResolver& resolver, std::string server);
  // Cancels the request in flight, then waits for the thread to end.
  ~TAsyncWorker();
  TAsyncWorker(const TAsyncWorker&) = delete;
  TAsyncWorker& operator=(const TAsyncWorker&) = delete;

  void Signal();
  void Terminate();
  int32_t RequestInFlight() const { return in_flight_.load(); }

  static constexpr int32_t kMaxRequestsPerPass = 50;
  static constexpr int32_t kWaitMs = 1000;

 private:
  struct TGroup {
    std::string Transaction;
    std::vector<std::unique_ptr<TAsyncRequest>> Requests;
  };
  void Execute();
  bool WaitForSignal();
  void Pass();
  void Resolve(TGroup& group);

  TAsyncLookupResolver& resolver_;
  std::string server_;
  std::mutex event_lock_;
  std::condition_variable event_;
  bool signalled_ = false;
  std::atomic<bool> terminated_{false};
  std::atomic<int32_t> in_flight_{0};
  std::thread thread_;
};

class TAsyncLookupResolver {
 public:
  ~TAsyncLookupResolver();

  void AddUser();
  // At 0 users: ends the worker and empties the queue and the cache.
  void RemoveUser();
  bool TryGetValue(const std::string& transaction, const std::vector<Variant>& values, Variant& value);
  void RequestValue(const std::string& transaction, const std::vector<Variant>& values);
  bool IsPending(const std::string& transaction);

  // The server part of the calls (empty: the client's default).
  void SetServer(const std::string& server);
  size_t CachedCount() { return cache_.Count(); }
  // Requests queued since the resolver was made.
  size_t RequestCount() const { return requested_.load(); }
  // Requests whose call has ended, answered or failed; equal to RequestCount
  // when nothing is queued or in flight.
  size_t SettledCount() const { return settled_.load(); }
  static std::string Key(const std::string& transaction, const std::vector<Variant>& values);

 private:
  friend class TAsyncWorker;
  std::mutex worker_lock_;
  std::unique_ptr<TAsyncWorker> worker_;
  std::string server_;
  int32_t users_ = 0;
  TLockedQueue queue_;
  TLockedStringList cache_;
  std::atomic<size_t> requested_{0};
  std::atomic<size_t> settled_{0};
};

TAsyncLookupResolver& AsyncLookupResolver();

}  // namespace kuv
