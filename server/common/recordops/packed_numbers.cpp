#include "server/common/recordops/packed_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kuv {

namespace {
constexpr double kScales[] = {1, 10, 100, 1000, 10000};
constexpr uint8_t kMostPlaces = 4;
constexpr uint32_t kMost3Bytes = (1u << 24) - 1;

// The integer nearest to number at the scale (halves may go either way:
// callers check what it gives); false when that does not fit 4 bytes.
bool NearestScaled(double number, double scale, int32_t& integer) {
  const double scaled = number * scale;
  // A NaN or an infinity fails these comparisons.
  if (!(scaled >= std::numeric_limits<int32_t>::min() && scaled <= std::numeric_limits<int32_t>::max())) return false;
  integer = static_cast<int32_t>(scaled + std::copysign(0.5, scaled));
  return true;
}

// Whether the number is exactly the integer divided by the scale (as Unpack
// divides), bit for bit: -0 is not (it would come back as +0).
bool IsScaled(double number, int32_t integer, uint8_t places) {
  const double back = places == 0 ? integer : integer / kScales[places];
  return std::memcmp(&back, &number, sizeof back) == 0;
}

// Whether each of the n numbers is an integer at the places, widening least
// and most to those integers, which go to integers.
bool ScaledIntegersEach(const double* numbers, size_t n, uint8_t places, int32_t* integers, int32_t& least,
                        int32_t& most) {
  int32_t integer;
  for (size_t r = 0; r < n; ++r) {
    if (!NearestScaled(numbers[r], kScales[places], integer) || !IsScaled(numbers[r], integer, places)) return false;
    integers[r] = integer;
    least = std::min(least, integer);
    most = std::max(most, integer);
  }
  return true;
}

#ifdef __SSE2__
// The same, two numbers at a time with the very operations of NearestScaled
// and IsScaled: g++ does not vectorize the checks, and the division is most
// of their cost.
bool ScaledIntegers(const double* numbers, size_t n, uint8_t places, int32_t* integers, int32_t& least,
                    int32_t& most) {
  const __m128d scale = _mm_set1_pd(kScales[places]);
  const __m128d lowest = _mm_set1_pd(std::numeric_limits<int32_t>::min());
  const __m128d highest = _mm_set1_pd(std::numeric_limits<int32_t>::max());
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d sign = _mm_set1_pd(-0.0);
  __m128d least2 = _mm_set1_pd(least);
  __m128d most2 = _mm_set1_pd(most);
  size_t r = 0;
  for (; r + 2 <= n; r += 2) {
    const __m128d number = _mm_loadu_pd(numbers + r);
    const __m128d scaled = _mm_mul_pd(number, scale);
    // A NaN fails both comparisons.
    const __m128d inRange = _mm_and_pd(_mm_cmpge_pd(scaled, lowest), _mm_cmple_pd(scaled, highest));
    const __m128d rounded = _mm_add_pd(scaled, _mm_or_pd(_mm_and_pd(scaled, sign), half));
    const __m128i truncated = _mm_cvttpd_epi32(rounded);
    const __m128d integer = _mm_cvtepi32_pd(truncated);
    const __m128d back = places == 0 ? integer : _mm_div_pd(integer, scale);
    const __m128i same = _mm_cmpeq_epi32(_mm_castpd_si128(back), _mm_castpd_si128(number));
    if (_mm_movemask_pd(inRange) != 3 || _mm_movemask_epi8(same) != 0xFFFF) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(integers + r), truncated);
    least2 = _mm_min_pd(least2, integer);
    most2 = _mm_max_pd(most2, integer);
  }
  least = static_cast<int32_t>(std::min(_mm_cvtsd_f64(least2), _mm_cvtsd_f64(_mm_unpackhi_pd(least2, least2))));
  most = static_cast<int32_t>(std::max(_mm_cvtsd_f64(most2), _mm_cvtsd_f64(_mm_unpackhi_pd(most2, most2))));
  return ScaledIntegersEach(numbers + r, n - r, places, integers + r, least, most);
}
#else
bool ScaledIntegers(const double* numbers, size_t n, uint8_t places, int32_t* integers, int32_t& least,
                    int32_t& most) {
  return ScaledIntegersEach(numbers, n, places, integers, least, most);
}
#endif

// The fewest places at which every number is an integer, with those integers
// and the least and greatest of them; false when none up to kMostPlaces is.
bool IntegerPlaces(const double* numbers, size_t n, uint8_t& places, int32_t* integers, int32_t& least,
                   int32_t& most) {
  for (places = 0; places <= kMostPlaces; ++places) {
    least = std::numeric_limits<int32_t>::max();
    most = std::numeric_limits<int32_t>::min();
    if (ScaledIntegers(numbers, n, places, integers, least, most)) return true;
  }
  return false;
}

// The n distances of integers from least.
template <class TDistance>
void PackEach(const int32_t* __restrict integers, uint32_t least, size_t n, TDistance* __restrict distances) {
  for (size_t r = 0; r < n; ++r) distances[r] = static_cast<TDistance>(static_cast<uint32_t>(integers[r]) - least);
}

#ifdef __SSE2__
// The same, eight at a time: g++ narrows 4-byte integers only one by one.
// SSE2 packs with signed saturation, which every distance passes unchanged
// once those of 2 bytes are moved down by 32768 (and back after).
template <class TDistance>
void PackDistances(const int32_t* integers, uint32_t least, size_t n, TDistance* distances) {
  constexpr bool kShifted = sizeof(TDistance) == 2;
  const __m128i start = _mm_set1_epi32(static_cast<int32_t>(least + (kShifted ? 32768u : 0u)));
  const __m128i back = _mm_set1_epi16(kShifted ? -32768 : 0);
  auto* to = reinterpret_cast<__m128i*>(distances);
  size_t r = 0;
  for (; r + 8 <= n; r += 8) {
    const __m128i low = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(integers + r)), start);
    const __m128i high = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(integers + r + 4)), start);
    if constexpr (sizeof(TDistance) == 4) {
      _mm_storeu_si128(to + r / 4, low);
      _mm_storeu_si128(to + r / 4 + 1, high);
    } else if constexpr (kShifted) {
      _mm_storeu_si128(to + r / 8, _mm_xor_si128(_mm_packs_epi32(low, high), back));
    } else {
      const __m128i words = _mm_packs_epi32(low, high);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(distances + r), _mm_packus_epi16(words, words));
    }
  }
  PackEach(integers + r, least, n - r, distances + r);
}
#else
template <class TDistance>
void PackDistances(const int32_t* integers, uint32_t least, size_t n, TDistance* distances) {
  PackEach(integers, least, n, distances);
}
#endif

template <class TDistance>
void PackDistances(const TPackedForm& form, const int32_t* integers, size_t n, uint8_t* to) {
  PackDistances(integers, static_cast<uint32_t>(form.Least), n, reinterpret_cast<TDistance*>(to));
}

// The number of a distance from least, divided by the scale.
template <bool kDivided>
double NumberOf(uint32_t least, uint32_t distance, double scale) {
  // In 4-byte integers: the sum of the least and a distance is one of the
  // integers kept.
  const double integer = static_cast<int32_t>(least + distance);
  return kDivided ? integer / scale : integer;
}

// The count numbers of the distances from least, divided by the scale.
template <class TDistance, bool kDivided>
void UnpackPiece(const TDistance* distances, uint32_t least, double scale, size_t count, double* to) {
  for (size_t r = 0; r < count; ++r) to[r] = NumberOf<kDivided>(least, distances[r], scale);
}

template <class TDistance, bool kDivided>
void UnpackDistances(const TPackedForm& form, const uint8_t* from, size_t n, double* to) {
  const auto* distances = reinterpret_cast<const TDistance*>(from);
  const auto least = static_cast<uint32_t>(form.Least);
  const double scale = kScales[form.Places];
  // Pieces of a fixed count: g++ at -O2 converts several numbers at a time
  // only in a loop whose count it knows.
  constexpr size_t kPiece = 256;
  size_t r = 0;
  for (; r + kPiece <= n; r += kPiece) UnpackPiece<TDistance, kDivided>(distances + r, least, scale, kPiece, to + r);
  UnpackPiece<TDistance, kDivided>(distances + r, least, scale, n - r, to + r);
}

template <class TDistance>
void UnpackDistances(const TPackedForm& form, const uint8_t* from, size_t n, double* to) {
  if (form.Places == 0) UnpackDistances<TDistance, false>(form, from, n, to);
  else UnpackDistances<TDistance, true>(form, from, n, to);
}
// The n numbers, each a 4-byte integer, as integers, widening least and most
// to them.
void IntegersOfEach(const double* numbers, size_t n, int32_t* integers, int32_t& least, int32_t& most) {
  for (size_t r = 0; r < n; ++r) {
    integers[r] = static_cast<int32_t>(numbers[r]);
    least = std::min(least, integers[r]);
    most = std::max(most, integers[r]);
  }
}

#ifdef __SSE2__
// The same, four numbers at a time: one minimum and maximum after another
// would wait on each other's latency, and g++ keeps a reduction of doubles
// scalar.
void IntegersOf(const double* numbers, size_t n, int32_t* integers, int32_t& least, int32_t& most) {
  __m128d least2[2] = {_mm_set1_pd(least), _mm_set1_pd(least)};
  __m128d most2[2] = {_mm_set1_pd(most), _mm_set1_pd(most)};
  size_t r = 0;
  for (; r + 4 <= n; r += 4) {
    for (size_t half = 0; half < 2; ++half) {
      const __m128d number = _mm_loadu_pd(numbers + r + 2 * half);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(integers + r + 2 * half), _mm_cvttpd_epi32(number));
      least2[half] = _mm_min_pd(least2[half], number);
      most2[half] = _mm_max_pd(most2[half], number);
    }
  }
  const __m128d lowest = _mm_min_pd(least2[0], least2[1]);
  const __m128d highest = _mm_max_pd(most2[0], most2[1]);
  least = static_cast<int32_t>(std::min(_mm_cvtsd_f64(lowest), _mm_cvtsd_f64(_mm_unpackhi_pd(lowest, lowest))));
  most = static_cast<int32_t>(std::max(_mm_cvtsd_f64(highest), _mm_cvtsd_f64(_mm_unpackhi_pd(highest, highest))));
  IntegersOfEach(numbers + r, n - r, integers + r, least, most);
}
#else
void IntegersOf(const double* numbers, size_t n, int32_t* integers, int32_t& least, int32_t& most) {
  IntegersOfEach(numbers, n, integers, least, most);
}
#endif

// The narrowest form of integers from least to most at the places.
TPackedForm FormOfRange(int32_t least, int32_t most, uint8_t places) {
  const auto span = static_cast<uint64_t>(int64_t{most} - least);
  const uint8_t width = span <= std::numeric_limits<uint8_t>::max()    ? 1
                        : span <= std::numeric_limits<uint16_t>::max() ? 2
                        : span <= kMost3Bytes                          ? 3
                                                                       : 4;
  return {width, places, least};
}
}  // namespace

TPackedForm PackedFormOf(const double* numbers, size_t n, int32_t* integers) {
  uint8_t places;
  int32_t least;
  int32_t most;
  if (n == 0 || !IntegerPlaces(numbers, n, places, integers, least, most)) return {};
  return FormOfRange(least, most, places);
}

TPackedForm IntegerFormOf(const double* numbers, size_t n, int32_t* integers) {
  if (n == 0) return {};
  int32_t least = std::numeric_limits<int32_t>::max();
  int32_t most = std::numeric_limits<int32_t>::min();
  IntegersOf(numbers, n, integers, least, most);
  return FormOfRange(least, most, 0);
}

void Pack(const TPackedForm& form, const double* numbers, const int32_t* integers, size_t n, uint8_t* to) {
  switch (form.Width) {
    case 1: return PackDistances<uint8_t>(form, integers, n, to);
    case 2: return PackDistances<uint16_t>(form, integers, n, to);
    // SSE2 has no narrowing to 3 bytes.
    case 3: return PackEach(integers, static_cast<uint32_t>(form.Least), n, reinterpret_cast<TDistance3*>(to));
    case 4: return PackDistances<uint32_t>(form, integers, n, to);
    default: std::memcpy(to, numbers, n * sizeof(double));
  }
}

void Unpack(const TPackedForm& form, const uint8_t* from, size_t n, double* to) {
  switch (form.Width) {
    case 1: return UnpackDistances<uint8_t>(form, from, n, to);
    case 2: return UnpackDistances<uint16_t>(form, from, n, to);
    case 3: return UnpackDistances<TDistance3>(form, from, n, to);
    case 4: return UnpackDistances<uint32_t>(form, from, n, to);
    default: std::memcpy(to, from, n * sizeof(double));
  }
}

uint64_t LeastDistanceFrom(const TPackedForm& form, double bound, bool strictly) {
  const auto least = static_cast<uint32_t>(form.Least);
  const double scale = kScales[form.Places];
  // Past the greatest distance of the width, or of those whose integers fit
  // 4 bytes.
  const auto end = static_cast<int64_t>(std::min(
      uint64_t{1} << (8 * form.Width),
      static_cast<uint64_t>(int64_t{std::numeric_limits<int32_t>::max()} - form.Least + 1)));
  auto passes = [&](int64_t distance) {
    const auto at = static_cast<uint32_t>(distance);
    const double number = form.Places == 0 ? NumberOf<false>(least, at, scale) : NumberOf<true>(least, at, scale);
    return strictly ? number > bound : number >= bound;
  };
  // From the distance of the bound's integer, a step or two from the one
  // sought (the product is off by less than one): a search from either end
  // would wait on a division per step, for every batch.
  const double near = std::ceil(bound * scale) - form.Least;
  int64_t distance = near <= 0 ? 0 : near >= static_cast<double>(end) ? end : static_cast<int64_t>(near);
  while (distance > 0 && passes(distance - 1)) --distance;
  while (distance < end && !passes(distance)) ++distance;
  return static_cast<uint64_t>(distance);
}

}  // namespace kuv
