#include "server/common/runtime/shared_monitor.h"

#include <atomic>
#include <mutex>
#include <typeinfo>

namespace kuv {

int32_t TVoidSharedMon::RegisterCounter(const std::string&) { return -1; }

void TVoidSharedMon::ValueText(int64_t, std::string& text) { text.clear(); }

void TVoidSharedMon::GetInterface(IntfPtr<IInterface>& intf) { intf.reset(); }

namespace {

struct GlobalMonitor {
  std::mutex lock;
  IntfPtr<ISharedMonitor> monitor{new TVoidSharedMon};
  std::atomic<bool> counts{false};
};

GlobalMonitor& Monitor() {
  static GlobalMonitor global;
  return global;
}

}  // namespace

IntfPtr<ISharedMonitor> SharedMonitor() {
  GlobalMonitor& g = Monitor();
  std::lock_guard<std::mutex> hold(g.lock);
  return g.monitor;
}

void SetSharedMonitor(IntfPtr<ISharedMonitor> monitor) {
  GlobalMonitor& g = Monitor();
  std::lock_guard<std::mutex> hold(g.lock);
  // A monitor made from the one that does nothing may count: only that one itself is skipped.
  g.counts = monitor && typeid(*monitor.get()) != typeid(TVoidSharedMon);
  // The previous monitor goes out with the parameter, after the lock is let go.
  std::swap(g.monitor, monitor);
}

bool SharedMonitorCounts() { return Monitor().counts; }

}  // namespace kuv
