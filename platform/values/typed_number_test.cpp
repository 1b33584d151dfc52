#include "platform/values/typed_number.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

constexpr TNumberSeparators kBrazil{',', '.'};
constexpr TNumberSeparators kPoint{'.', ','};

TEST(TypedNumber, ReadsTheWindowsFormFirstThenAPointBeforeTheDecimals) {
  struct TCase {
    const char* Text;
    TNumberSeparators Separators;
    std::optional<double> Value;
  } const cases[] = {
      {"12,5", kBrazil, 12.5},       {" -12,5 ", kBrazil, -12.5},  {",5", kBrazil, 0.5},
      {"1.234,5", kBrazil, 1234.5},  {"1.234", kBrazil, 1234},     {"1234", kBrazil, 1234},
      {"18.9", kBrazil, 18.9},       {"18.9789", kBrazil, 18.9789}, {"1.23.4", kBrazil, std::nullopt},
      {"1e3", kBrazil, 1000},        {"12,5x", kBrazil, std::nullopt}, {"5-", kBrazil, std::nullopt},
      {"", kBrazil, std::nullopt},   {"-", kBrazil, std::nullopt}, {"12,", kBrazil, 12},
      {"1,234.5", kPoint, 1234.5},   {"12.5", kPoint, 12.5},       {"12,5", kPoint, std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(ReadTypedNumber(c.Text, c.Separators), c.Value) << c.Text;
}

}  // namespace
}  // namespace kuv
