#pragma once
// The 10-byte little-endian form of an 80-bit extended value: 64-bit
// mantissa with its integer bit, then 15-bit exponent (bias 16383) and the
// sign in the top bit. 1.0 is 00 00 00 00 00 00 00 80 FF 3F. Built from the
// value's parts, so targets whose long double is not this form convert too.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "reports/rendering/pages/gm_units.h"

namespace kuv {

inline constexpr size_t kExtendedBytes = 10;

// Where the long double is this very form (x86), its bytes are copied; NaNs
// still take the parts' way, which writes the one quiet NaN.
inline constexpr bool kNativeExtendedForm = std::numeric_limits<Extended>::digits == 64 &&
                                            std::numeric_limits<Extended>::max_exponent == 16384 &&
                                            std::endian::native == std::endian::little;

// The form built from the value's parts.
void EncodeExtendedParts(Extended value, char* out);

// In the caller: a page record writes several values per object, by the
// thousand, where the call cost more than the copy.
inline void EncodeExtended(Extended value, char* out) {
  if constexpr (kNativeExtendedForm) {
    if (!std::isnan(value)) {
      std::memcpy(out, &value, kExtendedBytes);
      return;
    }
  }
  EncodeExtendedParts(value, out);
}
// in holds kExtendedBytes bytes.
Extended DecodeExtended(const char* in);

}  // namespace kuv
