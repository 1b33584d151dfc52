/*
 * Maps window handles to their controls, owner threads and queues in one locked table, and runs
 * each thread's pump. Posted messages go through the owner's queue, while a send on the owner
 * thread calls the control directly. Timers live in a list of the thread that set them and need no
 * lock. The table's lock is released before a control handles a message or paints, because
 * handlers may look up, create or destroy windows themselves.
 */
#include "platform/controls/message_queue.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/controls/get_message_hook.h"
#include "platform/controls/win_control.h"
#include "platform/controls/window_clock.h"
#include "platform/os/main_thread_queue.h"

namespace kuv {

namespace {

struct TWindowEntry {
  TWinControl* Control;
  std::thread::id Owner;
  std::shared_ptr<TMainThreadQueue> Queue;
};

struct TWindowTable {
  std::mutex Lock;
  std::map<HWND, TWindowEntry> Windows;
  // Handles count up and are not given out again, so a stale handle finds nothing rather than a
  // newer window.
  HWND Next = 0x100;
};

TWindowTable& Windows() {
  static TWindowTable table;
  return table;
}

struct TWindowTimer {
  HWND Window;
  uintptr_t Id;
  uint32_t Elapse;
  uint64_t Due;
};

thread_local std::shared_ptr<TMainThreadQueue> threadQueue;
thread_local std::vector<TWindowTimer> threadTimers;

// Copies the entry out so that the caller can use it after the lock is released; the copy also
// keeps the queue alive.
bool FindEntry(HWND handle, TWindowEntry& entry) {
  TWindowTable& table = Windows();
  std::lock_guard lock(table.Lock);
  auto it = table.Windows.find(handle);
  if (it == table.Windows.end()) return false;
  entry = it->second;
  return true;
}

// Delivers a message the pump took out, once the thread's hooks let it through.
void DeliverHooked(TMsg msg) {
  if (!CallGetMessageHooks(msg)) return;
  // Looked up only after the hooks ran, so a window that has gone by then gets nothing.
  if (TWinControl* control = FindControl(msg.Window)) control->Perform(msg.Message, msg.WParam, msg.LParam);
}

// Collects the due timers before delivering any, because a handler may set or kill timers and so
// change threadTimers during the loop.
bool RunDueTimers() {
  uint64_t now = WindowClock().Now();
  std::vector<TWindowTimer> due;
  for (TWindowTimer& timer : threadTimers)
    if (timer.Due <= now) {
      due.push_back(timer);
      // Counts from now, so missed periods are not made up: a 100 ms timer due at 200 but run at
      // 350 fires once and is next due at 450. The minimum of 1 keeps a zero interval from being
      // due again at the same clock time.
      timer.Due = now + std::max<uint32_t>(timer.Elapse, 1);
    }
  for (const TWindowTimer& timer : due) DeliverHooked({timer.Window, WM_TIMER, timer.Id, 0});
  return !due.empty();
}

// Gathers the handles under the lock and paints after it, since a lookup while painting would lock
// the same mutex again. Each handle is looked up afresh because painting one window may end
// another.
void PaintThreadWindows() {
  std::vector<HWND> tops;
  {
    TWindowTable& table = Windows();
    std::lock_guard lock(table.Lock);
    for (const auto& [handle, entry] : table.Windows)
      if (entry.Owner == std::this_thread::get_id() && !entry.Control->Parent()) tops.push_back(handle);
  }
  for (HWND handle : tops)
    if (TWinControl* control = FindControl(handle)) control->Update();
}

}  // namespace

std::shared_ptr<TMainThreadQueue> ThreadMessageQueue() {
  if (!threadQueue) threadQueue = std::make_shared<TMainThreadQueue>();
  return threadQueue;
}

HWND RegisterWindow(TWinControl* control) {
  TWindowTable& table = Windows();
  std::lock_guard lock(table.Lock);
  HWND handle = table.Next++;
  table.Windows[handle] = {control, std::this_thread::get_id(), ThreadMessageQueue()};
  return handle;
}

void UnregisterWindow(HWND handle) {
  {
    TWindowTable& table = Windows();
    std::lock_guard lock(table.Lock);
    table.Windows.erase(handle);
  }
  // Only the calling thread's timers are searched, so the window's timers go when its owner thread
  // unregisters it.
  std::erase_if(threadTimers, [handle](const TWindowTimer& timer) { return timer.Window == handle; });
}

TWinControl* FindControl(HWND handle) {
  TWindowEntry entry;
  return FindEntry(handle, entry) ? entry.Control : nullptr;
}

intptr_t SendMessage(HWND handle, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  TWindowEntry entry;
  if (!FindEntry(handle, entry)) return 0;
  if (entry.Owner == std::this_thread::get_id()) return entry.Control->Perform(msg, wparam, lparam);
  intptr_t result = 0;
  // The lambda writes to this call's locals by reference, which relies on Synchronize returning
  // only after it ran. The control is looked up again on the owner thread; if it went in the
  // meantime, the result stays 0.
  entry.Queue->Synchronize([&] {
    if (TWinControl* control = FindControl(handle)) result = control->Perform(msg, wparam, lparam);
  });
  return result;
}

bool PostMessage(HWND handle, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  TWindowEntry entry;
  if (!FindEntry(handle, entry)) return false;
  // Captured by value, since this call returns before the message is delivered.
  entry.Queue->Queue([=] { DeliverHooked({handle, msg, wparam, lparam}); });
  return true;
}

bool SetTimer(HWND handle, uintptr_t id, uint32_t elapse) {
  if (!FindControl(handle)) return false;
  // Removing the old entry first keeps one timer per window and id.
  KillTimer(handle, id);
  threadTimers.push_back({handle, id, elapse, WindowClock().Now() + elapse});
  return true;
}

bool KillTimer(HWND handle, uintptr_t id) {
  return std::erase_if(threadTimers, [&](const TWindowTimer& t) { return t.Window == handle && t.Id == id; }) > 0;
}

bool NextTimerDue(uint64_t& due) {
  if (threadTimers.empty()) return false;
  due = std::min_element(threadTimers.begin(), threadTimers.end(), [](const TWindowTimer& a, const TWindowTimer& b) {
          return a.Due < b.Due;
        })->Due;
  return true;
}

bool ProcessMessages() {
  bool ran = ThreadMessageQueue()->ProcessQueue();
  // RunDueTimers stands on the left so that it runs even when messages were processed; the other
  // way round, || would skip it.
  ran = RunDueTimers() || ran;
  // Painting comes last, so what the messages and timers invalidated shows in the same round.
  PaintThreadWindows();
  return ran;
}

}  // namespace kuv
