/*
 * Checks the ten-byte form in both directions and by both encoding routes. Encoded takes the route
 * the target selects, EncodedFromParts forces the one built from parts, and the two must agree
 * byte for byte.
 */
#include "reports/rendering/pages/extended_codec.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace kuv {
namespace {

std::string Encoded(Extended value) {
  std::string bytes(kExtendedBytes, '\0');
  EncodeExtended(value, bytes.data());
  return bytes;
}

// The form built from the parts, which targets of another long double take.
std::string EncodedFromParts(Extended value) {
  std::string bytes(kExtendedBytes, '\0');
  EncodeExtendedParts(value, bytes.data());
  return bytes;
}

// The lengths are given because the zero bytes would otherwise end the literals. 3.0 is 1.5 * 2^1,
// so its mantissa starts with C0 and its exponent is 16384, or 0x4000.
TEST(ExtendedCodec, WritesTheTenByteForm) {
  struct Case {
    Extended Value;
    std::string Bytes;
  } cases[] = {
      {1.0L, std::string("\0\0\0\0\0\0\0\x80\xFF\x3F", 10)},
      {0.0L, std::string(10, '\0')},
      {-2.0L, std::string("\0\0\0\0\0\0\0\x80\x00\xC0", 10)},
      {0.5L, std::string("\0\0\0\0\0\0\0\x80\xFE\x3F", 10)},
      {3.0L, std::string("\0\0\0\0\0\0\0\xC0\x00\x40", 10)},
      {INFINITY, std::string("\0\0\0\0\0\0\0\x80\xFF\x7F", 10)},
      {-0.0L, std::string("\0\0\0\0\0\0\0\0\x00\x80", 10)},
      {LDBL_TRUE_MIN, std::string("\x01\0\0\0\0\0\0\0\x00\x00", 10)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encoded(c.Value), c.Bytes) << double(c.Value);
    EXPECT_EQ(EncodedFromParts(c.Value), c.Bytes) << double(c.Value);
    // -0.0 compares equal to 0.0, so its sign is checked by the byte comparisons above.
    EXPECT_EQ(DecodeExtended(c.Bytes.data()), c.Value) << double(c.Value);
  }
}

// LDBL_MIN / 3 and LDBL_TRUE_MIN lie below the normal range, where the integer bit is 0.
TEST(ExtendedCodec, KeepsEveryBitOfTheMantissa) {
  for (Extended value : {1.0L / 3, -2.54L / 7, LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, LDBL_MIN / 3, 1e-300L}) {
    EXPECT_EQ(DecodeExtended(Encoded(value).data()), value) << double(value);
    EXPECT_EQ(EncodedFromParts(value), Encoded(value)) << double(value);
  }
  EXPECT_TRUE(std::isnan(DecodeExtended(Encoded(NAN).data())));
  EXPECT_EQ(Encoded(NAN), std::string("\0\0\0\0\0\0\0\xC0\xFF\x7F", 10));  // the one quiet NaN
}

}  // namespace
}  // namespace kuv
