// Barcode layouts: the fill rule, the composition's elements, delimiters and
// errors, and random layouts that must end in one of the two layout errors.
#include "reports/barcode/product_barcode.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/text/cp1252.h"
#include "reports/barcode/barcode_format.h"

namespace kuv {
namespace {

// The messages are spelled out again in code page 1252, so a change to the wording or encoding in
// the implementation fails the tests.
const std::string kLengthError = std::string("Formato do código de barras incorreto"_w);
const std::string kDelimiterError = std::string(
    "Erro no formato do código de barras. Após um código com tamanho zero é necessário um delimitador."_w);

// The value is cut before it is filled, so fill and side make no difference once it is longer than
// the length. A delimiter is given here only with length 0, the one case that uses it.
TEST(PadField, FillsZeroOnTheLeftAndOthersOnTheRight) {
  struct Case {
    std::string value;
    int32_t length;
    std::string fill;
    std::optional<char> delimiter;
    std::string expected;
  } cases[] = {
      {"12", 5, "0", std::nullopt, "00012"},
      {"12", 5, " ", std::nullopt, "12   "},
      {"123456", 4, "0", std::nullopt, "1234"},
      {"123456", 4, " ", std::nullopt, "1234"},
      {"", 3, "0", std::nullopt, "000"},
      {"abc", 0, " ", ';', "abc;"},
      {"abc", 0, " ", std::nullopt, "abc"},
      {"a", 4, "xy", std::nullopt, "axyx"},  // a longer fill never passes the length
      {"a", 3, "", std::nullopt, "a"},       // nothing to fill with
  };
  for (const Case& c : cases)
    EXPECT_EQ(PadField(c.value, c.length, c.fill, c.delimiter), c.expected) << c.value << " " << c.length;
}

TEST(ComposeBarcode, LayoutsGiveTheirElements) {
  // The product code has five characters, so P06 shows one fill space and P02 shows a cut.
  // "P06C03E02" is "12345 ", then "7  ", then "1 ".
  const TProdutoCodBarras product{"12345", "7", "1", "S", "L9"};
  struct Case {
    std::string layout;
    int32_t productLength;
    bool sizeByIndex;
    std::string expected;
  } cases[] = {
      {"P06C03E02", 6, false, "12345 7  1 "},
      {"C03E02", 6, false, "12345 7  1 "},  // no product element: P06 in front
      {"C03", 2, false, "127  "},
      {"P00#;C03", 6, false, "12345;7  "},
      {"P00K01", 6, false, "123450"},
      {"P00K01", 0, false, "12345"},
      {"P00", 6, false, "12345"},
      {"K03", 6, false, "12345 000"},
      {"P02T03", 6, true, "1200S"},
      {"P02T03", 6, false, "12S  "},
      {"P02L04", 6, false, "1200L9"},
      {"P02X05C01", 6, false, "127"},  // an unknown letter consumes its length
      {"P02X00#-C01", 6, false, "127"},
      {"", 3, false, "123"},
  };
  // The size "S" at length 3 becomes "00S" by index and "S  " otherwise, while the lot "L9" at
  // length 4 gets zeros in either case.
  for (const Case& c : cases) {
    const TFormatoCodBarras format{c.layout, c.productLength, c.sizeByIndex, false};
    EXPECT_EQ(ComposeBarcode(format, product, " "), c.expected) << c.layout;
  }
}

TEST(ComposeBarcode, AnEmptyLotFillsWithTheCallersFill) {
  // A lot that is present would be filled with "0"; an empty one takes the "*" passed in, three
  // times for L03.
  EXPECT_EQ(ComposeBarcode({"P01L03", 6, false, false}, {"1", "", "", "", ""}, "*"), "1***");
}

TEST(ComposeBarcode, InternalBarcodeSizeIsAnIndexFromTheFirstSize) {
  const TFormatoCodBarras byIndex{"P04T02", 6, true, false};
  // Size index 5 counted from 3 is the third size, so T02 gives "03" behind the product code cut
  // to "1234".
  EXPECT_EQ(ComposeBarcode(byIndex, InternalBarcodeProduct(byIndex, "12345", "", "", 5, 3), " "), "123403");
  const TFormatoCodBarras byCode{"P04T02", 6, false, false};
  // Without the index the size is the letter "P", filled on the right with the caller's space.
  EXPECT_EQ(ComposeBarcode(byCode, InternalBarcodeProduct(byCode, "12345", "", "", 5, 3), " "), "1234P ");
  const TFormatoCodBarras sample{"P06C03T02", 6, true, false};
  EXPECT_EQ(ComposeBarcode(sample, InternalBarcodeProduct(sample, "12345", "7", "1", 5, 3), " "), "12345 7  03");
}

TEST(ComposeBarcode, BadLayoutsRaiseTheirMessages) {
  struct Case {
    std::string layout;
    int32_t productLength;
    // A reference to one of the two constants above, which outlive the table.
    const std::string& message;
  } cases[] = {
      {"P0", 6, kLengthError},        {"P", 6, kLengthError},           {"P1A", 6, kLengthError},
      {"P-1", 6, kLengthError},       {"P 1", 6, kLengthError},         {"C03", 100, kLengthError},
      {"C03", -1, kLengthError},      {"P00K00C02", 6, kDelimiterError}, {"P00C02", 6, kDelimiterError},
      {"P00#", 6, kDelimiterError},  // a final "#" has no delimiter to read
  };
  // In "P00K00C02" the K may follow the zero length of P, but its own zero length is then followed
  // by C and raises. The product length 100 fails because it does not fit in two digits.
  for (const Case& c : cases) {
    try {
      ComposeBarcode({c.layout, c.productLength, false, false}, {"1", "2", "3", "4", ""}, " ");
      // Records the failure and goes on, so the remaining layouts are still tried.
      ADD_FAILURE() << "no error for " << c.layout;
    } catch (const EBarraProduto& e) {
      EXPECT_EQ(e.Message(), c.message) << c.layout;
    }
  }
}

TEST(ComposeBarcode, RandomLayoutsEndInALayoutError) {
  // A fixed seed gives the same layouts on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  static constexpr char kAlphabet[] = "PCETLKX0123456789#;\0 ";
  int composed = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string layout(rng() % 12, ' ');
    for (char& c : layout) c = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    // The product lengths run from -10 to 109, past both ends of the accepted range of 0 to 99.
    const TFormatoCodBarras format{layout, static_cast<int32_t>(rng() % 120) - 10, (rng() & 1) != 0, false};
    try {
      ComposeBarcode(format, {"123", "45", "6", "7", (rng() & 1) ? "8" : ""}, " ");
      ++composed;
    } catch (const EBarraProduto& e) {
      // An exception of another type is not caught here and fails the test.
      EXPECT_TRUE(e.Message() == kLengthError || e.Message() == kDelimiterError) << layout;
    }
  }
  // Guards against a run in which nearly all layouts fail and the success path goes untested. An
  // empty layout already composes for any accepted product length.
  EXPECT_GT(composed, 100);
}

}  // namespace
}  // namespace kuv
