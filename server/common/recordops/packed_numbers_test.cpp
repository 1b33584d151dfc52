#include "server/common/recordops/packed_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace kuv {
namespace {

// n numbers: the integers from first on, a step apart (256 of them, over
// and over), divided by the scale.
std::vector<double> SteppedNumbers(size_t n, int32_t first, int32_t step, double scale) {
  std::vector<double> numbers(n);
  for (size_t i = 0; i < n; ++i) numbers[i] = (first + static_cast<int32_t>(i % 256) * step) / scale;
  return numbers;
}

TEST(PackedNumbers, EachBatchTakesItsNarrowestFormAndComesBackBitForBit) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  struct TCase {
    std::vector<double> Numbers;
    uint8_t Width;
    uint8_t Places;
  } cases[] = {
      // Batches longer than the pieces that integers are packed in.
      {SteppedNumbers(600, -100, 1, 100), 1, 2},
      {SteppedNumbers(1000, -40, 2, 1), 2, 0},
      {SteppedNumbers(300, -30000, 257, 1), 2, 0},  // distances up to 65535
      {SteppedNumbers(513, std::numeric_limits<int32_t>::min(), 8000000, 1), 4, 0},
      {{7, 0, 255, 3}, 1, 0},
      {{-100, 155}, 1, 0},
      {{0, 256}, 2, 0},
      {{-5, 70000}, 3, 0},
      {{-8388608, 8388607}, 3, 0},  // distances up to 2^24 - 1
      {{-8388608, 8388608}, 4, 0},
      {SteppedNumbers(700, -10001, 60000, 100), 3, 2},
      {{kMin, kMax, 0}, 4, 0},
      {{1.25, 3.5, -0.75}, 2, 2},
      {{0.1, 0.2, 0.3}, 1, 1},
      {{999.99, 0.01, 500}, 3, 2},
      {{21474836.47, 0}, 4, 2},
      {{1.0001, 2}, 2, 4},
      {{0.00001, 1}, 8, 0},   // five places
      {{kMax + 1, 0}, 8, 0},  // past 4 bytes
      {{kNaN, 1}, 8, 0},
      {{std::numeric_limits<double>::infinity()}, 8, 0},
      {{-0.0, 1}, 8, 0},  // would come back as +0
      // A number that fails second of a pair, or last of an odd count.
      {{1, -0.0}, 8, 0},
      {{3, 1, 2, kMax + 1.0}, 8, 0},
      {{0.5, 1, 1.5, 2, kNaN}, 8, 0},
      {{0.5, 1, -1.5}, 1, 1},
      {{1e300, -1e-300}, 8, 0},
  };
  for (const TCase& c : cases) {
    const size_t n = c.Numbers.size();
    std::vector<int32_t> scaled(n);
    const TPackedForm form = PackedFormOf(c.Numbers.data(), n, scaled.data());
    EXPECT_EQ(form.Width, c.Width) << c.Numbers[0];
    if (form.Width != 8) {
      EXPECT_EQ(form.Places, c.Places) << c.Numbers[0];
    }
    // Integers known as such take the same form without a check of each.
    if (form.Width != 8 && form.Places == 0) {
      std::vector<int32_t> converted(n);
      const TPackedForm integers = IntegerFormOf(c.Numbers.data(), n, converted.data());
      EXPECT_EQ(integers.Width, form.Width) << c.Numbers[0];
      EXPECT_EQ(integers.Places, 0) << c.Numbers[0];
      EXPECT_EQ(integers.Least, form.Least) << c.Numbers[0];
      EXPECT_EQ(converted, scaled) << c.Numbers[0];
    }
    std::vector<uint8_t> packed(form.Width * n);
    Pack(form, c.Numbers.data(), scaled.data(), n, packed.data());
    std::vector<double> back(n);
    Unpack(form, packed.data(), n, back.data());
    EXPECT_EQ(std::memcmp(back.data(), c.Numbers.data(), n * sizeof(double)), 0) << c.Numbers[0];
  }
}

// Three bytes a distance, least significant first, from the least number.
TEST(PackedNumbers, ThreeByteDistancesAreLaidOutLeastSignificantFirst) {
  const double numbers[] = {-1, 1193045, 0};  // distances 0, 0x123456, 1
  int32_t scaled[3];
  const TPackedForm form = PackedFormOf(numbers, 3, scaled);
  ASSERT_EQ(form.Width, 3);
  EXPECT_EQ(form.Least, -1);
  uint8_t packed[9];
  Pack(form, numbers, scaled, 3, packed);
  const uint8_t expected[] = {0, 0, 0, 0x56, 0x34, 0x12, 1, 0, 0};
  EXPECT_EQ(std::memcmp(packed, expected, sizeof packed), 0);
  const uint8_t fixture[] = {0xFF, 0xFF, 0xFF, 2, 0, 0};
  double back[2];
  Unpack({3, 2, -100}, fixture, 2, back);
  EXPECT_EQ(back[0], 167771.15);
  EXPECT_EQ(back[1], -0.98);
}

// Distances split by order to a bound: below the first at least it, from
// the first greater than it; every number of the form compared exactly as
// it comes back.
TEST(PackedNumbers, LeastDistanceFromPartsTheDistancesByOrderToABound) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct TCase {
    TPackedForm Form;
    double Bound;
    uint64_t AtLeast;
    uint64_t Above;
  } cases[] = {
      {{1, 2, -100}, -0.5, 50, 51},  // hundredths from -1
      {{1, 2, -100}, 0.3, 130, 131},  // 30 / 100 is the double 0.3
      {{1, 2, -100}, 0.305, 131, 131},
      {{1, 2, -100}, -1, 0, 1},
      {{1, 2, -100}, 1.55, 255, 256},
      {{1, 2, -100}, 100, 256, 256},
      {{1, 2, -100}, -kInf, 0, 0},
      {{1, 2, -100}, kInf, 256, 256},
      {{2, 4, 0}, 0.00005, 1, 1},
      {{3, 0, -5}, 0, 5, 6},
      {{3, 0, -5}, 1e9, 1u << 24, 1u << 24},
      // Only the distances whose integers fit 4 bytes.
      {{4, 0, kMax - 10}, kMax, 10, 11},
      {{4, 0, kMax - 10}, 1e18, 11, 11},
      {{4, 0, kMin}, 0, uint64_t{1} << 31, (uint64_t{1} << 31) + 1},
      {{4, 0, kMin}, kInf, uint64_t{1} << 32, uint64_t{1} << 32},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(LeastDistanceFrom(c.Form, c.Bound, false), c.AtLeast) << c.Form.Least << " " << c.Bound;
    EXPECT_EQ(LeastDistanceFrom(c.Form, c.Bound, true), c.Above) << c.Form.Least << " " << c.Bound;
  }
}

}  // namespace
}  // namespace kuv
