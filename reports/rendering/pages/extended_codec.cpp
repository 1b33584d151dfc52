/*
 * Converts between a floating-point value and its ten bytes by splitting it into sign, exponent
 * and mantissa and joining them again.
 */
#include "reports/rendering/pages/extended_codec.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kuv {

namespace {
constexpr int kBias = 16383;
constexpr int kMaxExponent = 0x7FFF;
}  // namespace

void EncodeExtendedParts(Extended value, char* out) {
  // Read before fabs drops the sign; signbit also sees the sign of -0.0.
  uint16_t signExponent = std::signbit(value) ? 0x8000 : 0;
  uint64_t mantissa = 0;
  value = std::fabs(value);
  if (std::isnan(value)) {
    signExponent |= kMaxExponent;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    signExponent |= kMaxExponent;
    mantissa = 0x8000000000000000ull;
  } else if (value != 0) {
    int exponent = 0;
    Extended fraction = std::frexp(value, &exponent);  // [0.5, 1)
    // frexp's fraction is half of the form's 1.x mantissa, hence the - 1: 1.0 comes as 0.5 and
    // exponent 1, giving 16383 and a mantissa of 2^63.
    int biased = exponent - 1 + kBias;
    int shift = 64;
    if (biased <= 0) {  // below the normal range: the integer bit is 0
      shift += biased - 1;
      biased = 0;
    }
    mantissa = uint64_t(std::ldexp(fraction, shift));
    signExponent |= uint16_t(biased);
  }
  for (int i = 0; i < 8; ++i) out[i] = char(mantissa >> (8 * i));
  out[8] = char(signExponent);
  out[9] = char(signExponent >> 8);
}

Extended DecodeExtended(const char* in) {
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= uint64_t(uint8_t(in[i])) << (8 * i);
  uint16_t signExponent = uint16_t(uint8_t(in[8]) | (uint8_t(in[9]) << 8));
  int exponent = signExponent & kMaxExponent;
  Extended value;
  // The shift drops the integer bit, so only the fraction bits tell a NaN from infinity. In the
  // other branch a stored exponent of 0 scales like 1, which matches the encoder's smaller shift
  // for subnormals.
  if (exponent == kMaxExponent)
    value = (mantissa << 1) ? Extended(NAN) : Extended(INFINITY);
  else
    value = std::ldexp(Extended(mantissa), (exponent ? exponent : 1) - kBias - 63);
  return (signExponent & 0x8000) ? -value : value;
}

}  // namespace kuv
