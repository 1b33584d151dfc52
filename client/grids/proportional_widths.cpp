/*
 * Scales column widths to a given total by rounding the running edges instead of the single
 * widths, so that no rounding error adds up.
 */
#include "client/grids/proportional_widths.h"

#include <numeric>

#include "client/ui/pal_grid_cells.h"

namespace kuv {

std::vector<int32_t> ProportionalWidths(const std::vector<int32_t>& widths, int32_t available) {
  const int64_t total = std::accumulate(widths.begin(), widths.end(), int64_t{0});
  if (total <= 0 || available <= 0) return widths;
  std::vector<int32_t> fitted;
  fitted.reserve(widths.size());
  int64_t running = 0;
  int32_t edge = 0;
  for (int32_t width : widths) {
    running += width;
    // Widths 1, 1, 1 fitted into 10 put the edges at 3, 7 and 10, which gives 3, 4 and 3.
    const int32_t next = RoundHalfEven(static_cast<double>(available) * static_cast<double>(running) / static_cast<double>(total));
    fitted.push_back(next - edge);
    edge = next;
  }
  return fitted;
}

}  // namespace kuv
