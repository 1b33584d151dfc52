#pragma once
// TByteRuns: the copies that move values from one fixed layout to another,
// as runs of bytes (where each begins in the source, where it goes, how
// many bytes), a run that continues the last one on both sides merged into
// it. A record whose values lie at known places is then rebuilt with a few
// copies of known sizes instead of a walk over its fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kuv {

// Copies size bytes (from kPart to 2 * kPart) as two copies of kPart bytes
// that may overlap.
template <size_t kPart>
[[gnu::always_inline]] inline void CopyTwoParts(char* to, const char* from, size_t size) {
  char head[kPart];
  char tail[kPart];
  std::memcpy(head, from, kPart);
  std::memcpy(tail, from + size - kPart, kPart);
  std::memcpy(to, head, kPart);
  std::memcpy(to + size - kPart, tail, kPart);
}

// Copies size bytes; from 4 to 32 bytes (the usual values and rows) as two
// copies of a fixed size that may overlap, inline, without a call (forced:
// the loops that copy rows are large, and a call per copy costs more than
// the copy).
[[gnu::always_inline]] inline void CopyFewBytes(char* to, const char* from, size_t size) {
  // Unsigned: sizes below the least wrap round and fail each test.
  if (size - 8 <= 8) return CopyTwoParts<8>(to, from, size);
  if (size - 4 < 4) return CopyTwoParts<4>(to, from, size);
  if (size - 16 <= 16) return CopyTwoParts<16>(to, from, size);
  std::memcpy(to, from, size);
}

// Writes word's 4 bytes (as they lie in memory), then size bytes from from
// on: from 16 to 28 bytes in two stores of 16 bytes where the machine has
// them (the word and the first bytes in one), else as CopyFewBytes does.
inline void CopyBehindWord(void* to, uint32_t word, const char* from, size_t size) {
  auto* out = static_cast<char*>(to);
#if defined(__SSE2__)
  if (size - 16 <= 12) {
    __m128i head = _mm_or_si128(_mm_slli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), 4),
                                _mm_cvtsi32_si128(static_cast<int>(word)));
    __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + sizeof word + size - 16), tail);
    return;
  }
#endif
  std::memcpy(out, &word, sizeof word);
  CopyFewBytes(out + sizeof word, from, size);
}

class TByteRuns {
 public:
  struct TRun {
    uint32_t From;
    uint32_t To;
    uint32_t Size;
    [[gnu::always_inline]] void Copy(const char* from, char* to) const { CopyFewBytes(to + To, from + From, Size); }
  };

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
  [[gnu::always_inline]] void Copy(const char* from, char* to) const {
    for (const TRun& run : runs_) run.Copy(from, to);
  }
  // The one run, when there is exactly one (a caller copying many records
  // keeps it in registers).
  const TRun* One() const { return runs_.size() == 1 ? runs_.data() : nullptr; }

 private:
  std::vector<TRun> runs_;
};

}  // namespace kuv
