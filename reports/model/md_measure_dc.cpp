/*
 * Hands out the calling thread's measuring context, or the override that a guard has installed
 * there.
 */
#include "reports/model/md_measure_dc.h"

#include <memory>

#include "platform/graphics/cairo_dc.h"

namespace kuv::Reports {

namespace {

thread_local TDeviceContext* measureOverride = nullptr;

}  // namespace

TDeviceContext& SharedMeasureDC() {
  if (measureOverride) return *measureOverride;
  thread_local std::unique_ptr<TCairoDC> own = std::make_unique<TCairoDC>(1, 1);
  return *own;
}

// Guards nest: each restores the override it replaced, so they must end in reverse order on the
// same thread.
TMeasureDCOverride::TMeasureDCOverride(TDeviceContext& dc) : previous_(measureOverride) { measureOverride = &dc; }

TMeasureDCOverride::~TMeasureDCOverride() { measureOverride = previous_; }

}  // namespace kuv::Reports
