/*
 * Keeps the table of logged-in sessions and decides whether a key still admits a call. Open stores
 * a new session under a random key; Enter finds it again and hands out a TCall, which counts as a
 * running call until it is destroyed. Ending a session only sets its Ended flag; the entry leaves
 * the table when ForEachLive next walks over it. Locks nest in the order open_lock_, shard,
 * session, and code that took them the other way round could deadlock.
 */
#include "host/host_sessions.h"

#include <algorithm>
#include <chrono>
#include <tuple>

#include "platform/core/exception.h"
#include "platform/os/random_bytes.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"

namespace kuv {

namespace {

// The platform's date-time counts in days, so DateOf divides milliseconds by this.
constexpr int64_t kMsPerDay = 86400000;
// Ended and idle sessions are swept out of the table at most this often.
constexpr int64_t kSweepMs = 60000;

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Lower-case letters are refused, as KeyText writes capitals only; each key thus has exactly one
// valid text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Word 0 is the last 16 digits.
std::string KeyText(const std::array<uint64_t, 2>& key) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(32, '0');
  // Fills the text from its right end, four bits a digit: i = 0 puts the lowest bits of word 0 at
  // position 31, and i = 16 the lowest bits of word 1 at position 15.
  for (int i = 0; i < 32; ++i) text[31 - i] = kDigits[(key[i / 16] >> (4 * (i % 16))) & 15];
  return text;
}

// The reverse of KeyText: a text ending in "1F" gives word 0 the low bits 15 + (1 << 4) = 31. When
// it answers false, key may be partly filled and must not be used.
bool ParseKey(const std::string& text, std::array<uint64_t, 2>& key) {
  if (text.size() != 32) return false;
  key = {0, 0};
  for (int i = 0; i < 32; ++i) {
    int digit = HexDigit(text[31 - i]);
    if (digit < 0) return false;
    key[i / 16] |= static_cast<uint64_t>(digit) << (4 * (i % 16));
  }
  return true;
}

}  // namespace

// Running, LastMs and Ended change together under Lock: a call's check and
// a sweep must not see one of them changed and the others not yet.
struct THostSessions::TSession {
  // Set before the session enters the table and not changed afterwards, which is why it is read
  // without Lock.
  THostSessionInfo Info;  // LastCall is filled from LastMs when listed
  std::mutex Lock;
  int32_t Running = 0;
  int64_t LastMs = 0;
  bool Ended = false;
};

// --- a call -----------------------------------------------------------------

THostSessions::TCall::TCall(std::shared_ptr<TSession> session, const TClock& clock)
    : session_(std::move(session)), clock_(&clock) {}

THostSessions::TCall::~TCall() {
  // A TCall that was moved from holds no session, so one call is counted down only once.
  if (!session_) return;
  std::lock_guard hold(session_->Lock);
  // Idle time runs from here, the end of the call. The shared pointer keeps the session valid even
  // if it was ended and removed from the table meanwhile.
  session_->LastMs = (*clock_)();
  --session_->Running;
}

int32_t THostSessions::TCall::Number() const { return session_->Info.Number; }

const THostCaller& THostSessions::TCall::Caller() const { return session_->Info.Caller; }

// --- the table --------------------------------------------------------------

THostSessions::THostSessions(TClock clock) : clock_(clock ? std::move(clock) : TClock(SteadyMs)) {
  // The two readings are taken together as the base for DateOf, which turns later clock readings
  // into dates.
  started_ms_ = clock_();
  started_date_ = Now();
}

// A reading 43200000 ms after the start gives the start date plus 0.5, half a day. Later changes
// of the wall clock do not show.
double THostSessions::DateOf(int64_t ms) const {
  return started_date_ + static_cast<double>(ms - started_ms_) / kMsPerDay;
}

bool THostSessions::Expired(const TSession& session, int64_t now) const {
  // At the default limit a session idle for exactly 1800000 ms is still live; one millisecond more
  // expires it. A running call holds off the idle limit but not Ended.
  return session.Ended || (session.Running == 0 && now - session.LastMs > idle_ms_);
}

bool THostSessions::EndIfExpired(TSession& session, int64_t now) const {
  std::lock_guard hold(session.Lock);
  // Setting the flag makes expiry final: raising the idle limit later does not bring the session
  // back.
  if (Expired(session, now)) session.Ended = true;
  return session.Ended;
}

std::string TooManySessionsText(int32_t limit) {
  return std::string("Não é possível abrir outra sessão: o usuário já tem "_w) + std::to_string(limit) +
         std::string(" sessões em uso ([SERVER] MAX_SESSIONS_PER_USER)"_w);
}

void THostSessions::MakeRoomFor(const std::string& user, int64_t now) {
  const int32_t limit = max_per_user_;
  if (limit <= 0) return;
  int32_t live = 0;
  struct TIdle {
    int64_t LastMs;  // the end of its last call
    TKey Key;
    std::shared_ptr<TSession> Session;
  };
  std::vector<TIdle> idle;
  for (TShard& shard : shards_) {
    std::shared_lock hold(shard.Lock);
    for (const auto& [key, session] : shard.Sessions) {
      if (session->Info.Caller.User != user) continue;
      std::lock_guard holdSession(session->Lock);
      // Expired sessions may still be in the table, but they take up no place under the cap.
      if (Expired(*session, now)) continue;
      ++live;
      if (session->Running == 0) idle.push_back({session->LastMs, key, session});
    }
  }
  // More than one when the cap was lowered meanwhile.
  const size_t ending = live < limit ? 0 : static_cast<size_t>(live - limit + 1);
  if (ending == 0) return;
  // Decided before anything is ended, so a refused login costs the user no session.
  if (idle.size() < ending) throw Exception(TooManySessionsText(limit));
  // Sessions last used in the same millisecond end in the order they opened.
  std::sort(idle.begin(), idle.end(), [](const TIdle& a, const TIdle& b) {
    return std::tie(a.LastMs, a.Session->Info.Number) < std::tie(b.LastMs, b.Session->Info.Number);
  });
  for (size_t i = 0; i < ending; ++i) {
    {
      std::lock_guard hold(idle[i].Session->Lock);
      // A call that came meanwhile keeps it: the cap is passed for a moment rather than a running call ended.
      if (idle[i].Session->Running != 0) continue;
      idle[i].Session->Ended = true;
    }
    NoteCapped(idle[i].Key);
  }
}

void THostSessions::NoteCapped(const TKey& key) {
  std::lock_guard hold(capped_lock_);
  // The set answers lookups and the queue remembers the order; both hold the same keys, so a key
  // already noted must not be queued again.
  if (!capped_.insert(key).second) return;
  capped_order_.push_back(key);
  if (capped_order_.size() <= kMostCappedKept) return;
  capped_.erase(capped_order_.front());
  capped_order_.pop_front();
}

bool THostSessions::EndedByCap(const std::string& key) {
  TKey k;
  if (!ParseKey(key, k)) return false;
  std::lock_guard hold(capped_lock_);
  return capped_.contains(k);
}

std::string THostSessions::Open(const THostCaller& caller, const std::string& workstation) {
  int64_t now = clock_();
  if (now - last_sweep_ms_.exchange(now) >= kSweepMs) ForEachLive([](TSession&) {});
  // Held until the session is in the table, so that the next login's count includes it.
  std::lock_guard opening(open_lock_);
  // May raise, so it comes before a number is drawn or anything is stored.
  MakeRoomFor(caller.User, now);
  auto session = std::make_shared<TSession>();
  session->Info.Number = next_number_++;
  session->Info.Caller = caller;
  session->Info.Workstation = workstation;
  session->Info.Started = DateOf(now);
  session->LastMs = now;
  TKey key;
  for (;;) {
    RandomBytes(key.data(), sizeof key);
    TShard& shard = ShardOf(key);
    std::unique_lock hold(shard.Lock);
    // A key already taken makes emplace fail, and the loop draws another, usually for a different
    // shard. The shard's lock is released between attempts.
    if (shard.Sessions.emplace(key, session).second) return KeyText(key);
  }
}

std::optional<THostSessions::TCall> THostSessions::Enter(const std::string& key) {
  TKey k;
  if (!ParseKey(key, k)) return std::nullopt;
  TShard& shard = ShardOf(k);
  std::shared_ptr<TSession> session;
  {
    std::shared_lock hold(shard.Lock);
    auto it = shard.Sessions.find(k);
    if (it == shard.Sessions.end()) return std::nullopt;
    // The copied pointer keeps the session alive once the shard's lock is gone, even if a sweep
    // removes the entry right then.
    session = it->second;
  }
  const int64_t now = clock_();
  {
    // Checked and counted at once, so that neither a sweep nor a second call
    // in the same moment takes or revives a session that is idle too long.
    std::lock_guard hold(session->Lock);
    if (Expired(*session, now)) {
      session->Ended = true;
      return std::nullopt;
    }
    ++session->Running;
    session->LastMs = now;
  }
  return TCall(std::move(session), clock_);
}

// The shard is locked exclusively because entries are erased, and it stays locked during visit. A
// visitor must therefore not call back into methods that lock shards, such as Enter or List. The
// session's own lock is free again by then, so visitors take it themselves.
void THostSessions::ForEachLive(const std::function<void(TSession&)>& visit) {
  int64_t now = clock_();
  for (TShard& shard : shards_) {
    std::unique_lock hold(shard.Lock);
    std::erase_if(shard.Sessions, [&](const auto& entry) {
      if (EndIfExpired(*entry.second, now)) return true;
      visit(*entry.second);
      return false;
    });
  }
}

bool THostSessions::End(int32_t number) {
  return !EndWhere([number](const THostSessionInfo& info) { return info.Number == number; }).empty();
}

// A running call is not interrupted: it keeps its session until its TCall goes, and only later
// calls with the key are turned away. The numbers come in table order, not sorted.
std::vector<int32_t> THostSessions::EndWhere(const std::function<bool(const THostSessionInfo&)>& ends) {
  std::vector<int32_t> ended;
  ForEachLive([&](TSession& s) {
    if (!ends(s.Info)) return;
    std::lock_guard hold(s.Lock);
    s.Ended = true;
    ended.push_back(s.Info.Number);
  });
  return ended;
}

std::vector<THostSessionInfo> THostSessions::List() {
  std::vector<THostSessionInfo> list;
  ForEachLive([&](TSession& s) {
    list.push_back(s.Info);
    std::lock_guard hold(s.Lock);
    // Written to the copy in the list, not to the session's Info.
    list.back().LastCall = DateOf(s.LastMs);
  });
  // Random keys scatter the sessions over the shards, so the walk yields them in no useful order.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.Number < b.Number; });
  return list;
}

std::optional<THostSessionInfo> THostSessions::Find(int32_t number) {
  // Goes through List, so a lookup walks the whole table, and clears ended sessions, each time.
  // The answer is a copy; the session may end right after.
  for (const THostSessionInfo& info : List())
    if (info.Number == number) return info;
  return std::nullopt;
}

}  // namespace kuv
