#pragma once
// Column widths stretched or shrunk to fill a width in the proportions of
// their own widths: each column ends where its share of the running total
// ends, rounded halves to even, so the widths always add up to the width.
#include <cstdint>
#include <vector>

namespace kuv {

// The widths scaled to add up to available; unchanged when they add up to
// nothing or there is no room.
std::vector<int32_t> ProportionalWidths(const std::vector<int32_t>& widths, int32_t available);

}  // namespace kuv
