// Damaged deltas: truncated, bit-flipped and given forged lengths, counts,
// positions and modes, then applied. Each must rebuild some stream or fail
// with "CRC Error": never crash, touch memory outside its buffers or take a
// large block of memory (the program is linked with the allocation ceiling
// of the fuzz loops).
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "server/common/loader/stream_diff.h"

namespace kuv {
namespace {

constexpr int kMutations = 1500;

std::string Delta(const std::string& newBytes, const std::string& oldBytes) {
  TMemoryStream newStream(newBytes), oldStream(oldBytes), delta;
  MakeStreamDiff(newStream, oldStream, delta, nullptr, 10);
  return delta.ToString();
}

TEST(StreamDiffFuzz, DamagedDeltasFailOnlyWithCRCError) {
  std::mt19937 random(2024);
  std::string oldBytes(6000, '\0');
  for (size_t i = 0; i < oldBytes.size(); ++i) oldBytes[i] = static_cast<char>(random() % 7 == 0 ? random() : i / 50);
  std::string newBytes = oldBytes.substr(0, 2000) + "inserted bytes" + oldBytes.substr(2100);
  newBytes[4000] ^= 0x55;
  const std::string deltas[] = {Delta(newBytes, oldBytes), Delta(oldBytes.substr(0, 300), ""),
                                Delta(oldBytes.substr(0, 40), oldBytes.substr(0, 41))};
  int applied = 0;
  for (const std::string& delta : deltas) {
    for (int i = 0; i < kMutations; ++i) {
      TMemoryStream damaged(test::MutateBytes(delta, random)), old(oldBytes), out;
      try {
        ApplyStreamDiff(damaged, old, out, nullptr);
        ++applied;
      } catch (const Exception& e) {
        ASSERT_EQ(e.Message(), "CRC Error");
      }
    }
  }
  // Most damage must be noticed: the CRCs cover every byte that is rebuilt.
  EXPECT_LT(applied, kMutations);
}

}  // namespace
}  // namespace kuv
