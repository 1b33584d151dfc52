#include "server/common/recordops/slow_pages.h"

#include <algorithm>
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
}  // namespace

bool TSlowPages::Ahead(TReadWindow& window, TStream& stream, int64_t from) {
  if (found_ || from < next_ || !window.Mapped()) return found_;
  next_ = from + kAhead;
  found_ = Timed(window, stream, from);
  return found_;
}

bool TSlowPages::Timed(TReadWindow& window, TStream& stream, int64_t from) {
  const int64_t end = std::min(from + kAhead, stream.GetSize());
  int64_t pages = 0;
  uint8_t touched = 0;
  const auto start = std::chrono::steady_clock::now();
  try {
    for (int64_t at = from; at < end; at += kStride, ++pages) touched ^= *window.At(stream, at, 1);
  } catch (const std::exception&) {
    return false;  // the pass raises its own error where it reads
  }
  const auto taken = std::chrono::steady_clock::now() - start;
  sink_ = touched;
  return pages > 0 && taken > slow_page_ * pages;
}

}  // namespace kuv
