#include "platform/values/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/values/display_locale.h"
#include "platform/values/float_decimal.h"
#include "platform/values/separators_fixture.h"
#include "platform/values/value_errors.h"

namespace kuv {
namespace {

using NumberFormatTest = SeparatorsTest;

TEST_F(NumberFormatTest, FloatToStrUsesFifteenDigitsAndTheShorterNotation) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {1e20, "1E20"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345678.0, "1.23456789012346E17"},
      {-0.0, "0"},
      {0, "0"},
      {std::nan(""), "NAN"},
      {inf, "INF"},
      {-inf, "-INF"},
      {0.1 + 0.2, "0.3"},
      {-1.5, "-1.5"},
      {100, "100"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.5e-10, "-1.5E-10"},
      {1.7976931348623157e308, "1.79769313486232E308"},
      {2.0 / 3 * 1e-300, "6.66666666666667E-301"},
      {0.999999999999999944, "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
}

// Whole numbers below 10^15 take their digits straight from the integer;
// larger ones and fractions from the 17-digit form: both round alike.
TEST(FloatDecimal, WholeNumbersRoundToTheirSignificantDigits) {
  struct Case {
    double value;
    int precision;
    const char* digits;
    int exponent;
  } cases[] = {
      {1, 17, "1", 1},
      {-120, 15, "12", 3},
      {123450, 4, "1235", 6},
      {123449, 4, "1234", 6},
      {999999999999999, 15, "999999999999999", 15},
      {999999999999999, 3, "1", 16},
      {1e15, 15, "1", 16},
      {1234567890123456, 15, "123456789012346", 16},
      {2.5, 1, "3", 1},
      {0.5, 15, "5", 0},
  };
  for (const Case& c : cases) {
    const TFloatDecimal dec = FloatToDecimal(c.value, c.precision);
    EXPECT_EQ(dec.Digits, c.digits) << c.value << " to " << c.precision;
    EXPECT_EQ(dec.Exponent, c.exponent) << c.value << " to " << c.precision;
    EXPECT_EQ(dec.Negative, c.value < 0) << c.value;
  }
}

TEST_F(NumberFormatTest, FloatToStrWritesTheDecimalSeparator) {
  SetDecimalSeparator(',');
  EXPECT_EQ(FloatToStr(0.1), "0,1");
  EXPECT_EQ(FloatToStr(1.5e-10), "1,5E-10");
}

TEST_F(NumberFormatTest, StrToFloatHonoursTheDecimalSeparator) {
  struct Case {
    char separator;
    const char* text;
    double value;
  } cases[] = {
      {'.', "1.5", 1.5},       {'.', " -2.25 ", -2.25}, {'.', "+3", 3},        {'.', ".5", 0.5},
      {'.', "5.", 5},          {'.', "1e3", 1000},      {'.', "1.5E-2", 0.015}, {'.', "1E+2", 100},
      {',', "1,5", 1.5},       {',', "-0,001", -0.001}, {',', "2e1", 20},       {'.', "0.1", 0.1},
  };
  for (const auto& c : cases) {
    SetDecimalSeparator(c.separator);
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  SetDecimalSeparator('.');
  EXPECT_TRUE(std::isinf(StrToFloat("INF")));
  EXPECT_TRUE(std::isnan(StrToFloat("nan")));
  EXPECT_EQ(StrToFloat("-INF"), -std::numeric_limits<double>::infinity());
}

TEST_F(NumberFormatTest, StrToFloatRejectsMalformedTexts) {
  struct Case {
    char separator;
    const char* text;
  } cases[] = {
      {'.', ""},     {'.', " "},   {'.', "."},    {'.', "1.2.3"}, {'.', "1,5"}, {',', "1.5"},
      {'.', "1e"},   {'.', "e5"},  {'.', "1e+"},  {'.', "--1"},   {'.', "1 2"}, {'.', "abc"},
      {'.', "1e999"}, {'.', "0x10"}, {'.', "-NAN"},
  };
  for (const auto& c : cases) {
    SetDecimalSeparator(c.separator);
    double v = 7;
    EXPECT_FALSE(TryStrToFloat(c.text, v)) << c.text;
    EXPECT_EQ(v, 7) << "output left alone for " << c.text;
  }
  SetDecimalSeparator('.');
  try {
    StrToFloat("1,5");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'1,5' is not a valid floating point value");
  }
}

TEST_F(NumberFormatTest, StrToFloatRoundTripsFloatToStrUnderBothSeparators) {
  for (char sep : {'.', ','}) {
    SetDecimalSeparator(sep);
    for (double v : {0.1, -123.456, 1e20, 1.5e-10, 1.0 / 7, 42.0}) {
      double back = StrToFloat(FloatToStr(v));
      EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << FloatToStr(v);
    }
  }
}

TEST_F(NumberFormatTest, IntegerTexts) {
  struct Case {
    const char* text;
    int32_t value;
  } good[] = {{"123", 123},   {"  42", 42},  {"-7", -7},   {"+7", 7},   {"$FF", 255},
              {"0x10", 16},   {"-$10", -16}, {"$FFFFFFFF", -1},         {"2147483647", INT32_MAX},
              {"-2147483648", INT32_MIN},    {"007", 7}};
  for (const auto& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  for (const char* bad : {"", " ", "12 ", "2147483648", "-2147483649", "abc", "1.5", "-", "$", "0x", "+-1",
                          "$100000000", "1e3"}) {
    int32_t v = 5;
    EXPECT_FALSE(TryStrToInt(bad, v)) << bad;
    EXPECT_EQ(StrToIntDef(bad, -9), -9) << bad;
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  try {
    StrToInt("12a");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
  }
}

TEST_F(NumberFormatTest, CurrToStr) {
  EXPECT_EQ(CurrToStr(15000), "1.5");
  EXPECT_EQ(CurrToStr(10000), "1");
  EXPECT_EQ(CurrToStr(0), "0");
  EXPECT_EQ(CurrToStr(-1), "-0.0001");
  EXPECT_EQ(CurrToStr(INT64_MIN), "-922337203685477.5808");
  SetDecimalSeparator(',');
  EXPECT_EQ(CurrToStr(12345), "1,2345");
}

TEST_F(NumberFormatTest, FormatFloatMasks) {
  struct Case {
    const char* mask;
    double value;
    const char* text;
  } cases[] = {
      {"0.00", 1.005, "1.01"},  // 15 significant digits first, then half away from zero
      {"0.00", 0.125, "0.13"},
      {"0", 0.5, "1"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0", 999.5, "1,000"},
      {"#,##0", 12, "12"},
      {"0.00", -1.5, "-1.50"},
      {"0.0", -0.04, "0.0"},  // rounds to zero: no sign
      {"#.##", 0, ""},
      {"#.##", 0.5, ".5"},
      {"0.###", 1.5, "1.5"},
      {"0.###", 2, "2"},
      {"00000", 42, "00042"},
      {"#", 42, "42"},
      {"0", 1234, "1234"},
      {"00-00", 1234, "12-34"},
      {".00", 12.5, "12.50"},
      {"0.00;(0.00)", -3.456, "(3.46)"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"0.00;;zero", -0.001, "zero"},
      {"0.00;", -2, "-2.00"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.0E-0", 0.00012, "1.2E-4"},
      {"0.0E-0", 12000, "1.2E4"},
      {"0.00E+00", 0, "0.00E+00"},
      {"##0.0E+0", 12345, "123.5E+2"},
      {"\"R$ \"#,##0.00", 1234.5, "R$ 1,234.50"},
      {"0.0 'kg'", 3.25, "3.3 kg"},
      {"0.00 \"a;b\"", 1, "1.00 a;b"},
      {"", 0.1, "0.1"},
      {"0.00", 1e20, "1E20"},
      {"0.00", std::nan(""), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.mask, c.value), c.text) << c.mask << " " << c.value;
}

TEST_F(NumberFormatTest, FormatFloatUsesTheSeparators) {
  SetDecimalSeparator(',');
  SetThousandSeparator('.');
  EXPECT_EQ(FormatFloat("#,##0.00", -1234567.5), "-1.234.567,50");
  EXPECT_EQ(FormatFloat("0.00E+00", 1234.5), "1,23E+03");
}

TEST_F(NumberFormatTest, FormatFloatWithALocalesSeparatorsLeavesTheModuleWideOnes) {
  const TNumberSeparators brazil = *LocaleSeparators("pt_BR");
  EXPECT_EQ(FormatFloat("#,##0.00", -1234567.5, brazil), "-1.234.567,50");
  EXPECT_EQ(FormatFloat("#,##0.00;(#,##0.00)", -1090.56, brazil), "(1.090,56)");
  EXPECT_EQ(FormatFloat("0.##", 7, brazil), "7") << "no decimals, no separator";
  EXPECT_EQ(FormatFloat("'R$ '#,##0.00", 1090.5, brazil), "R$ 1.090,50") << "quoted text stands";
  EXPECT_EQ(FormatFloat("#,##0.00", 1090.56, *LocaleSeparators("C")), "1,090.56");
  EXPECT_EQ(FormatFloat("#,##0.00", 1090.56), "1,090.56") << "the module-wide separators are not the display's";
}

TEST(DisplayLocale, NamesFromTheTableOnly) {
  EXPECT_EQ(LocaleSeparators("pt_BR"), (TNumberSeparators{',', '.'}));
  EXPECT_EQ(LocaleSeparators("PT_br.UTF-8"), (TNumberSeparators{',', '.'})) << "case and encoding do not count";
  EXPECT_EQ(LocaleSeparators("C"), (TNumberSeparators{'.', ','}));
  EXPECT_EQ(LocaleSeparators("xx_YY"), std::nullopt);
  EXPECT_EQ(LocaleSeparators(""), std::nullopt);
  EXPECT_EQ(DisplaySeparators(), (TNumberSeparators{'.', ','})) << "a library outside a host shows the C form";
}

// A method that calls another server loads the client's settings inside its
// host: what the host shows must not change with them.
TEST(DisplayLocale, AClientsSeparatorsGiveWayToAHosts) {
  const TNumberSeparators brazil{',', '.'}, c{'.', ','};
  SetClientDisplaySeparators(brazil);
  EXPECT_EQ(DisplaySeparators(), brazil) << "a client program's own";
  SetHostDisplaySeparators(c);
  SetClientDisplaySeparators(brazil);
  EXPECT_EQ(DisplaySeparators(), c);
  EXPECT_EQ(ShownNumber("", 1090.5), "1090.5");
  EXPECT_EQ(ShownNumber("", 1090.5, brazil), "1090,5");
  EXPECT_EQ(ShownNumber("#,##0.00", 1090.5, brazil), "1.090,50");
  EXPECT_EQ(FloatToStr(1.5E20, brazil), "1,5E20");
  EXPECT_EQ(FloatToStr(1090.5), "1090.5") << "the module-wide separator stays";
}

}  // namespace
}  // namespace kuv
