#include "server/common/recordops/slow_pages.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "server/common/recordset/read_window.h"

namespace kuv {

namespace {
// A page in every kStride bytes of the kAhead bytes from the pass's place
// on: pages touched lately lie together, so pages spread over the stretch
// tell how much of it is cold. A few microseconds every few megabytes while
// the pages are warm.
constexpr int64_t kAhead = 16 << 20;
constexpr int64_t kStride = 256 << 10;
constexpr int64_t kPageBytes = 4096;

// A page the timing touches is warm for any later timing of it, which would
// find a cold stretch warm: each timing takes the pages at another place in
// their strides (a step prime to the pages of a stride visits them all).
int64_t NextPlace() {
  static std::atomic<uint32_t> timings{0};
  constexpr uint32_t kStep = 37;
  const uint32_t timing = timings.fetch_add(1, std::memory_order_relaxed);
  return static_cast<int64_t>(timing * kStep % (kStride / kPageBytes)) * kPageBytes;
}
}  // namespace

bool TSlowPages::Ahead(TReadWindow& window, TStream& stream, int64_t from) {
  if (found_ || from < next_ || !window.Mapped()) return found_;
  next_ = from + kAhead;
  found_ = Timed(window, stream, from);
  return found_;
}

bool TSlowPages::Timed(TReadWindow& window, TStream& stream, int64_t from) {
  const int64_t end = std::min(from + kAhead, stream.GetSize());
  const int64_t place = NextPlace();
  int64_t pages = 0;
  uint8_t touched = 0;
  const auto start = std::chrono::steady_clock::now();
  try {
    for (int64_t at = from + place; at < end; at += kStride, ++pages) touched ^= *window.At(stream, at, 1);
  } catch (const std::exception&) {
    return false;  // the pass raises its own error where it reads
  }
  const auto taken = std::chrono::steady_clock::now() - start;
  sink_ = touched;
  return pages > 0 && taken > slow_page_ * pages;
}

}  // namespace kuv
