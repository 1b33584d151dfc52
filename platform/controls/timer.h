#pragma once
// TTimer: a component that fires OnTimer every Interval milliseconds of the
// window clock while enabled, through a hidden window of its own on the
// thread that made it (timers fire when that thread processes messages).
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/controls/component.h"

namespace kuv {

class TWinControl;

class TTimer : public TComponent {
 public:
  TTimer();
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  uint32_t Interval() const { return interval_; }
  // Restarts a running timer; 0 stops it.
  void SetInterval(uint32_t interval);

  std::function<void(TTimer*)> OnTimer;

 private:
  void UpdateTimer();

  std::unique_ptr<TWinControl> window_;
  bool enabled_ = true;
  uint32_t interval_ = 1000;
};

}  // namespace kuv
