#include "server/common/recordops/byte_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace kuv {
namespace {

// Every size, across the bounds where the copy changes from one pair of
// overlapping copies to another: the bytes asked for arrive, and the bytes
// just past them stay as they were.
TEST(CopyFewBytes, CopiesExactlyTheBytesAskedFor) {
  std::string from(48, '\0');
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<char>('a' + i % 26);
  for (size_t size = 0; size <= 40; ++size) {
    SCOPED_TRACE(size);
    std::string to(48, '#');
    CopyFewBytes(to.data() + 1, from.data(), size);
    EXPECT_EQ(to[0], '#');
    EXPECT_EQ(to.substr(1, size), from.substr(0, size));
    EXPECT_EQ(to.substr(1 + size), std::string(47 - size, '#'));
  }
}

// The word's bytes, then the bytes asked for, for every size around the
// two stores of 16 bytes (16 to 28) and the copies on either side.
TEST(CopyBehindWord, WritesTheWordThenExactlyTheBytesAskedFor) {
  std::string from(48, '\0');
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<char>('a' + i % 26);
  const uint32_t word = 0x31323334;
  for (size_t size = 0; size <= 40; ++size) {
    SCOPED_TRACE(size);
    std::string to(52, '#');
    CopyBehindWord(to.data() + 1, word, from.data(), size);
    EXPECT_EQ(to[0], '#');
    EXPECT_EQ(to.substr(1, sizeof word), std::string(reinterpret_cast<const char*>(&word), sizeof word));
    EXPECT_EQ(to.substr(1 + sizeof word, size), from.substr(0, size));
    EXPECT_EQ(to.substr(1 + sizeof word + size), std::string(47 - size, '#'));
  }
}

}  // namespace
}  // namespace kuv
