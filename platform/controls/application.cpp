#include "platform/controls/application.h"

#include <atomic>
#include <mutex>

#include "platform/controls/get_message_hook.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/window_clock.h"
#include "platform/os/main_thread_queue.h"

namespace kuv {

namespace {

std::atomic<bool> terminated{false};

struct TApplicationTitle {
  std::mutex Lock;
  std::string Text = "Quillomar";
};

TApplicationTitle& Title() {
  static TApplicationTitle title;
  return title;
}

}  // namespace

std::string ApplicationTitle() {
  std::lock_guard<std::mutex> hold(Title().Lock);
  return Title().Text;
}

void SetApplicationTitle(const std::string& title) {
  std::lock_guard<std::mutex> hold(Title().Lock);
  Title().Text = title;
}

bool ApplicationTerminated() { return terminated; }

void SetApplicationTerminated(bool value) { terminated = value; }

void DeactivateApplication() {
  ThreadMessageQueue()->Queue([] {
    TMsg msg{0, CM_DEACTIVATE, 0, 0};
    CallGetMessageHooks(msg);
  });
  SetActiveWindow(nullptr);
}

TModalLoopState RunModalLoop(const std::function<TModalLoopState()>& state) {
  for (;;) {
    if (TModalLoopState now = state(); now != TModalLoopState::mlRunning) return now;
    if (ApplicationTerminated()) return TModalLoopState::mlTerminated;
    if (ProcessMessages()) continue;
    uint64_t due = 0;
    if (!NextTimerDue(due)) return TModalLoopState::mlCancelled;
    if (uint64_t now = WindowClock().Now(); due > now) WindowClock().Sleep(uint32_t(due - now));
  }
}

}  // namespace kuv
