#pragma once
// The monitors of the desktop, in the screen's order (the primary first),
// each with its bounds and its work area (what the task bar leaves free), in
// screen coordinates. Until set there is one monitor of the screen's size
// whose work area is all of it; tests put their own layout in place.
#include <vector>

#include "platform/controls/rect.h"

namespace kuv {

struct TMonitor {
  TRect BoundsRect;
  TRect WorkareaRect;
};

std::vector<TMonitor> Monitors();
// An empty list puts the default back.
void SetMonitors(std::vector<TMonitor> monitors);
// The first monitor, in order, that meets rect; nullptr when none does.
const TMonitor* MonitorFromRect(const std::vector<TMonitor>& monitors, const TRect& rect);
// The primary monitor's work area.
TRect WorkAreaRect();

}  // namespace kuv
