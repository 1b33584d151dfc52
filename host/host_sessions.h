#pragma once
// The logged-in callers of `kuvhost serve`. A login opens a session under a
// key of 128 random bits, written as 32 hexadecimal digits; each later call
// names the key and runs as the session's user and group.
//
// A session is idle from the end of its last call (a running call keeps it
// alive) and ends after the idle limit, on logout, when it is cancelled and
// with the process. An ended session's key is never valid again.
//
// One user holds at most a set number of live sessions: a login beyond them
// ends the user's session idle the longest, or, when every one of them is
// running a call, is refused. The keys of the sessions the cap ended are
// kept (the latest kMostCappedKept), so that their clients learn why
// rather than log in again and end another session in turn.
//
// The table is split in shards by the key's low bits, each with a lock of
// its own that a call's check only shares, so that checks on many threads
// do not wait on each other.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kuv {

// Who a session is: the user, and its group (the last element of the user's
// group path: "USUARIOS" for "root\USUARIOS").
struct THostCaller {
  std::string User;
  std::string Group;
};

struct THostSessionInfo {
  int32_t Number = 0;
  THostCaller Caller;
  std::string Workstation;
  double Started = 0;   // the platform's date-time
  double LastCall = 0;  // the end of the last call (the start, while one runs)
};

class THostSessions {
 public:
  // Milliseconds of a monotonic clock.
  using TClock = std::function<int64_t()>;
  class TCall;

  explicit THostSessions(TClock clock = {});

  // Minutes a session may stay idle (30 unless set).
  void SetIdleMinutes(int32_t minutes) { idle_ms_ = static_cast<int64_t>(minutes) * 60000; }
  // Live sessions of one user (50 unless set; 0: no cap).
  void SetMaxPerUser(int32_t count) { max_per_user_ = count; }
  // Opens a session; answers its key. Sessions already ended go first.
  // Raises TooManySessionsText when the user's sessions are all running calls.
  std::string Open(const THostCaller& caller, const std::string& workstation);
  // A call of the session with that key, alive until the TCall goes; empty
  // for a key of no live session (malformed, unknown, ended or idle too long).
  std::optional<TCall> Enter(const std::string& key);
  // Whether the session with that key was ended by the user's session cap.
  bool EndedByCap(const std::string& key);
  // Ends the session with that number; false when none is live.
  bool End(int32_t number);
  // Ends the live sessions that ends picks; answers their numbers.
  std::vector<int32_t> EndWhere(const std::function<bool(const THostSessionInfo&)>& ends);
  // The live sessions, by number.
  std::vector<THostSessionInfo> List();
  // The live session with that number.
  std::optional<THostSessionInfo> Find(int32_t number);

 private:
  struct TSession;
  using TKey = std::array<uint64_t, 2>;
  struct TKeyHash {
    size_t operator()(const TKey& key) const { return static_cast<size_t>(key[0]); }
  };
  struct TShard {
    std::shared_mutex Lock;
    std::unordered_map<TKey, std::shared_ptr<TSession>, TKeyHash> Sessions;
  };
  static constexpr size_t kShards = 64;
  static constexpr size_t kMostCappedKept = 65536;

  // Under the session's lock.
  bool Expired(const TSession& session, int64_t now) const;
  // Marks an expired session ended; true when it has ended.
  bool EndIfExpired(TSession& session, int64_t now) const;
  // The platform's date-time of a clock reading.
  double DateOf(int64_t ms) const;
  TShard& ShardOf(const TKey& key) { return shards_[key[0] % kShards]; }
  // Visits every live session; ended ones are removed on the way.
  void ForEachLive(const std::function<void(TSession&)>& visit);
  // Ends the user's sessions idle the longest, so that one more fits under
  // the cap; raises when too few are idle. With open_lock_.
  void MakeRoomFor(const std::string& user, int64_t now);
  // Notes the key of a session the cap ended.
  void NoteCapped(const TKey& key);

  TClock clock_;
  int64_t started_ms_ = 0;
  double started_date_ = 0;
  std::atomic<int64_t> last_sweep_ms_{0};
  std::atomic<int64_t> idle_ms_{30 * 60000};
  std::atomic<int32_t> max_per_user_{50};
  std::mutex open_lock_;  // two logins of one user do not both take its last place
  std::atomic<int32_t> next_number_{2};  // 1 is the command line's
  std::array<TShard, kShards> shards_;
  std::mutex capped_lock_;
  std::deque<TKey> capped_order_;  // oldest first
  std::unordered_set<TKey, TKeyHash> capped_;
};

// "Não é possível abrir outra sessão: o usuário já tem N sessões em uso ([SERVER] MAX_SESSIONS_PER_USER)".
std::string TooManySessionsText(int32_t limit);

// One call of a session: the session counts it as running until it goes.
class THostSessions::TCall {
 public:
  TCall(std::shared_ptr<TSession> session, const TClock& clock);
  ~TCall();
  TCall(TCall&& other) noexcept = default;
  TCall& operator=(TCall&&) = delete;
  TCall(const TCall&) = delete;
  TCall& operator=(const TCall&) = delete;

  int32_t Number() const;
  const THostCaller& Caller() const;

 private:
  std::shared_ptr<TSession> session_;
  const TClock* clock_;
};

}  // namespace kuv
