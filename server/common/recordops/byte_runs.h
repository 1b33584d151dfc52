#pragma once
// TByteRuns: the copies that move values from one fixed layout to another,
// as runs of bytes (where each begins in the source, where it goes, how
// many bytes), a run that continues the last one on both sides merged into
// it. A record whose values lie at known places is then rebuilt with a few
// copies of known sizes instead of a walk over its fields.
#include <cstdint>
#include <cstring>
#include <vector>

namespace kuv {

class TByteRuns {
 public:
  void Add(uint32_t from, uint32_t to, uint32_t size) {
    if (!runs_.empty()) {
      TRun& last = runs_.back();
      if (last.From + last.Size == from && last.To + last.Size == to) {
        last.Size += size;
        return;
      }
    }
    runs_.push_back({from, to, size});
  }
  void Copy(const char* from, char* to) const {
    for (const TRun& run : runs_) CopyBytes(to + run.To, from + run.From, run.Size);
  }

 private:
  struct TRun {
    uint32_t From;
    uint32_t To;
    uint32_t Size;
  };
  // The usual sizes copied inline, without a call.
  static void CopyBytes(char* to, const char* from, uint32_t size) {
    switch (size) {
      case 4:
        std::memcpy(to, from, 4);
        return;
      case 8:
        std::memcpy(to, from, 8);
        return;
      case 12:
        std::memcpy(to, from, 12);
        return;
      case 16:
        std::memcpy(to, from, 16);
        return;
      default:
        std::memcpy(to, from, size);
    }
  }
  std::vector<TRun> runs_;
};

}  // namespace kuv
