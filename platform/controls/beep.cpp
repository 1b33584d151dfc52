#include "platform/controls/beep.h"

#include <unistd.h>

#include <mutex>

namespace kuv {

namespace {

void TerminalBell() {
  if (isatty(STDERR_FILENO)) (void)!write(STDERR_FILENO, "\a", 1);
}

std::mutex beepMutex;
std::function<void()> beepRoutine = TerminalBell;

}  // namespace

void MessageBeep() {
  std::function<void()> routine;
  {
    std::lock_guard lock(beepMutex);
    routine = beepRoutine;
  }
  routine();
}

void SetBeepRoutine(std::function<void()> routine) {
  std::lock_guard lock(beepMutex);
  beepRoutine = routine ? std::move(routine) : TerminalBell;
}

}  // namespace kuv
