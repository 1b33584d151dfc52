/*
 * Keeps the monitor list behind a lock and hands out copies, so a caller's list is unaffected when
 * it is replaced. While none is set, each call builds one monitor from the screen's size.
 */
#include "platform/controls/monitors.h"

#include <mutex>

#include "platform/controls/win_control.h"
#include "platform/graphics/screen.h"

namespace kuv {

namespace {

struct TMonitorList {
  std::mutex Lock;
  std::vector<TMonitor> Monitors;
};

TMonitorList& MonitorList() {
  static TMonitorList list;
  return list;
}

}  // namespace

std::vector<TMonitor> Monitors() {
  TMonitorList& list = MonitorList();
  std::lock_guard lock(list.Lock);
  if (!list.Monitors.empty()) return list.Monitors;
  TRect screen{0, 0, Screen().Width, Screen().Height};
  return {{screen, screen}};
}

void SetMonitors(std::vector<TMonitor> monitors) {
  TMonitorList& list = MonitorList();
  std::lock_guard lock(list.Lock);
  list.Monitors = std::move(monitors);
}

// The answer points into the caller's list and is valid only as long as that list is.
const TMonitor* MonitorFromRect(const std::vector<TMonitor>& monitors, const TRect& rect) {
  for (const TMonitor& monitor : monitors)
    if (!IsRectEmpty(IntersectRect(monitor.BoundsRect, rect))) return &monitor;
  return nullptr;
}

// front() is valid because Monitors() never answers an empty list.
TRect WorkAreaRect() { return Monitors().front().WorkareaRect; }

}  // namespace kuv
