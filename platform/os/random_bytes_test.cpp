#include "platform/os/random_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace kuv {
namespace {

bool AllZero(const uint8_t* bytes, size_t size) {
  return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

TEST(RandomBytes, TwoDrawsDiffer) {
  std::array<uint8_t, 32> a{}, b{};
  RandomBytes(a.data(), a.size());
  RandomBytes(b.data(), b.size());
  EXPECT_NE(a, b);
  EXPECT_FALSE(AllZero(a.data(), a.size()));
}

// More than one read of the source gives: the end is filled too.
TEST(RandomBytes, FillsABufferLongerThanOneRead) {
  std::vector<uint8_t> bytes((40u << 20) + 5, 0);
  RandomBytes(bytes.data(), bytes.size());
  EXPECT_FALSE(AllZero(bytes.data() + bytes.size() - 4096, 4096));
  RandomBytes(bytes.data(), 0);  // nothing asked, nothing read
}

}  // namespace
}  // namespace kuv
