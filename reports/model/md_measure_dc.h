#pragma once
// The context on which layouts measure text before anything is painted.
// Each thread has its own, so that report threads never share one: a small
// screen-compatible surface made on the thread's first need. A test may
// put another context in its place for the thread while a guard lives.
#include "platform/graphics/device_context.h"

namespace kuv::Reports {

TDeviceContext& SharedMeasureDC();

class TMeasureDCOverride {
 public:
  explicit TMeasureDCOverride(TDeviceContext& dc);
  ~TMeasureDCOverride();
  TMeasureDCOverride(const TMeasureDCOverride&) = delete;
  TMeasureDCOverride& operator=(const TMeasureDCOverride&) = delete;

 private:
  TDeviceContext* previous_;
};

}  // namespace kuv::Reports
