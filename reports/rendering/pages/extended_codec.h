#pragma once
// The 10-byte little-endian form of an 80-bit extended value: 64-bit
// mantissa with its integer bit, then 15-bit exponent (bias 16383) and the
// sign in the top bit. 1.0 is 00 00 00 00 00 00 00 80 FF 3F. Built from the
// value's parts, so targets whose long double is not this form convert too.
#include <string>
#include <string_view>

#include "reports/rendering/pages/gm_units.h"

namespace kuv {

inline constexpr size_t kExtendedBytes = 10;

void EncodeExtended(Extended value, char* out);
// in holds kExtendedBytes bytes.
Extended DecodeExtended(const char* in);

}  // namespace kuv
