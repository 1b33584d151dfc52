#pragma once
// TSlowPages: whether the pages of a read window's map that a pass is about
// to read answer slowly. On some virtual machines a mapped page the process
// has not touched for a while (its accessed bit cleared by the kernel's
// memory monitoring) costs the hypervisor microseconds at its next touch,
// with no page fault to show for it: a pass over hundreds of megabytes of
// such pages takes ten times as long as over the same pages touched a
// moment before. Bytes read from the file instead (the kernel copies them
// from memory it reaches at full speed) never pay it. So every 16 MB a pass
// times a page in every 256 KB of the 16 MB ahead of it.
#include <chrono>
#include <cstdint>

namespace kuv {

class TReadWindow;
class TStream;

class TSlowPages {
 public:
  // The time a mapped page may take at its first touch in a pass, past
  // which the pass reads instead: a page served from memory takes a
  // fraction of it, one the hypervisor must set up again several times it.
  static constexpr std::chrono::nanoseconds kSlowPage{1000};

  explicit TSlowPages(std::chrono::nanoseconds slowPage = kSlowPage) : slow_page_(slowPage) {}

  // True when the window maps the stream and its pages ahead of from
  // answered slowly, here or earlier in the pass (they stay slow).
  bool Ahead(TReadWindow& window, TStream& stream, int64_t from);

 private:
  bool Timed(TReadWindow& window, TStream& stream, int64_t from);

  const std::chrono::nanoseconds slow_page_;
  bool found_ = false;
  int64_t next_ = 0;
  // The bytes the timing touched, kept so that the touches are made.
  volatile uint8_t sink_ = 0;
};

}  // namespace kuv
