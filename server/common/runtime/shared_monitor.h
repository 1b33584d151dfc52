#pragma once
// The process-wide shared monitor: a monitor of named counters to which the
// buffer pools report. At start it is a TVoidSharedMon that does nothing;
// SetSharedMonitor replaces it (an empty pointer means none: callers skip
// their reports then).
#include <cstdint>
#include <string>

#include "platform/core/interface.h"

namespace kuv {

struct ISharedMonitor : IInterface {
  static constexpr TGUID IID{0xA2AE44DB, 0xD5DF, 0x4B7B, {0x99, 0x9F, 0xAF, 0xA7, 0xC3, 0x63, 0x04, 0xAA}};
  // Returns the counter's number.
  virtual int32_t RegisterCounter(const std::string& name) = 0;
  virtual void SetCounter(int32_t number, int64_t value) = 0;
  virtual void IncCounter(int32_t number) = 0;
  virtual void DecCounter(int32_t number) = 0;
  // Further operations of the monitor that this system does not call; their
  // order keeps the interface's layout.
  virtual void Reserved1() = 0;
  virtual void Reserved2() = 0;
  virtual void Reserved3() = 0;
  virtual void Reserved4() = 0;
  virtual void ValueText(int64_t value, std::string& text) = 0;
  virtual void GetInterface(IntfPtr<IInterface>& intf) = 0;
};

// Does nothing: RegisterCounter answers -1, texts are empty, interfaces nil.
class TVoidSharedMon : public TInterfacedObject, public ISharedMonitor {
 public:
  KUV_INTERFACED(TVoidSharedMon, ISharedMonitor)
  int32_t RegisterCounter(const std::string& name) override;
  void SetCounter(int32_t, int64_t) override {}
  void IncCounter(int32_t) override {}
  void DecCounter(int32_t) override {}
  void Reserved1() override {}
  void Reserved2() override {}
  void Reserved3() override {}
  void Reserved4() override {}
  void ValueText(int64_t value, std::string& text) override;
  void GetInterface(IntfPtr<IInterface>& intf) override;
};

IntfPtr<ISharedMonitor> SharedMonitor();
void SetSharedMonitor(IntfPtr<ISharedMonitor> monitor);
// Whether the installed monitor may keep counts (not none, not a plain
// TVoidSharedMon): asked without a lock, so that the pools' reports to a
// monitor that does nothing cost nothing on every buffer.
bool SharedMonitorCounts();

}  // namespace kuv
