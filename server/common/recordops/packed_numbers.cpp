#include "server/common/recordops/packed_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kuv {

namespace {
constexpr double kScales[] = {1, 10, 100, 1000, 10000};
constexpr uint8_t kMostPlaces = 4;

// The integer that number is of at the decimal places, when it is exactly
// that integer divided by the scale (as Unpack divides) and fits 4 bytes.
bool ScaledInteger(double number, uint8_t places, int32_t& integer) {
  const double scaled = std::nearbyint(number * kScales[places]);
  // A NaN or an infinity fails these comparisons.
  if (!(scaled >= std::numeric_limits<int32_t>::min() && scaled <= std::numeric_limits<int32_t>::max())) return false;
  integer = static_cast<int32_t>(scaled);
  const double back = static_cast<double>(integer) / kScales[places];
  return back == number && std::signbit(back) == std::signbit(number);  // -0 stays a double
}

// The fewest places at which every number is an integer, with the least and
// greatest of those integers; false when none up to kMostPlaces is.
bool IntegerPlaces(const double* numbers, size_t n, uint8_t& places, int32_t& least, int32_t& most) {
  for (places = 0; places <= kMostPlaces; ++places) {
    least = std::numeric_limits<int32_t>::max();
    most = std::numeric_limits<int32_t>::min();
    size_t r = 0;
    int32_t integer;
    for (; r < n && ScaledInteger(numbers[r], places, integer); ++r) {
      least = std::min(least, integer);
      most = std::max(most, integer);
    }
    if (r == n) return true;
  }
  return false;
}

template <class TDistance>
void PackDistances(const TPackedForm& form, const double* numbers, size_t n, uint8_t* to) {
  auto* distances = reinterpret_cast<TDistance*>(to);
  const double scale = kScales[form.Places];
  for (size_t r = 0; r < n; ++r) {
    const auto integer = static_cast<int64_t>(std::nearbyint(numbers[r] * scale));
    distances[r] = static_cast<TDistance>(integer - form.Least);
  }
}

template <class TDistance>
void UnpackDistances(const TPackedForm& form, const uint8_t* from, size_t n, double* to) {
  const auto* distances = reinterpret_cast<const TDistance*>(from);
  const auto least = static_cast<uint32_t>(form.Least);
  // In 4-byte integers: the sum of the least and a distance is one of the
  // integers kept, and the conversion goes several numbers at a time.
  if (form.Places == 0) {
    for (size_t r = 0; r < n; ++r) to[r] = static_cast<int32_t>(least + distances[r]);
    return;
  }
  const double scale = kScales[form.Places];
  for (size_t r = 0; r < n; ++r) to[r] = static_cast<int32_t>(least + distances[r]) / scale;
}
}  // namespace

TPackedForm PackedFormOf(const double* numbers, size_t n) {
  TPackedForm form;
  int32_t least;
  int32_t most;
  if (n == 0 || !IntegerPlaces(numbers, n, form.Places, least, most)) return {};
  const auto span = static_cast<uint64_t>(int64_t{most} - least);
  form.Width = span <= std::numeric_limits<uint8_t>::max() ? 1 : span <= std::numeric_limits<uint16_t>::max() ? 2 : 4;
  form.Least = least;
  return form;
}

void Pack(const TPackedForm& form, const double* numbers, size_t n, uint8_t* to) {
  switch (form.Width) {
    case 1: return PackDistances<uint8_t>(form, numbers, n, to);
    case 2: return PackDistances<uint16_t>(form, numbers, n, to);
    case 4: return PackDistances<uint32_t>(form, numbers, n, to);
    default: std::memcpy(to, numbers, n * sizeof(double));
  }
}

void Unpack(const TPackedForm& form, const uint8_t* from, size_t n, double* to) {
  switch (form.Width) {
    case 1: return UnpackDistances<uint8_t>(form, from, n, to);
    case 2: return UnpackDistances<uint16_t>(form, from, n, to);
    case 4: return UnpackDistances<uint32_t>(form, from, n, to);
    default: std::memcpy(to, from, n * sizeof(double));
  }
}

}  // namespace kuv
