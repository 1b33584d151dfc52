/*
 * Checks the variant value from outside, through its constructors, conversions, operators, array
 * calls and interface calls. Most tests build a local table of rows holding an input and its
 * expected results, then run one loop over it. Failures go through ExpectRaises, which pins both
 * the exception class and its exact text. The type code is compared separately from the value,
 * because the operators under test treat values of different types as equal. Text conversions
 * depend on process-wide separators, so tests that switch the decimal separator do it after the
 * checks that need a point. A small counted object stands in for real interfaces so that reference
 * counts can be read.
 */
#include "platform/values/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/values/date_time.h"
#include "platform/values/separators_fixture.h"

namespace kuv {
namespace {

using VariantTest = SeparatorsTest;

// E is named by the caller and F is deduced from the lambda. An exception that is neither E nor
// derived from it is not caught here and leaves the helper, so a wrong class fails the test
// instead of passing on its text.
template <class E, class F>
void ExpectRaises(F&& f, const std::string& message) {
  try {
    f();
    // Reached when f returns normally. ADD_FAILURE records the failure without throwing, so the
    // remaining checks of the calling test still run.
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// An interface of the test's own, so that Query has something more specific than IInterface to ask
// for.
struct IProbe : IInterface {
  static constexpr TGUID IID{0x1A2B3C4D, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
  virtual int Answer() = 0;
};

// The fixed answer shows that a call made through a queried interface arrived at this object, and
// the base class supplies the count that the interface test reads.
class TProbe : public TInterfacedObject, public IProbe {
 public:
  KUV_INTERFACED(TProbe, IProbe)
  int Answer() override { return 42; }
};

// Rows cover the choice of overload as well as the stored tag. 1ull << 63 is 9223372036854775808,
// one above INT64_MAX, so FromIntegral takes its Double branch. 'a' becomes a text because char is
// excluded from the integer template, and "a" does not turn into a Boolean because an exact const
// char* overload exists. FromCurrency takes int64_t{15000} as already scaled but 1.5 as a plain
// amount.
TEST_F(VariantTest, ConstructorsKeepThePlatformTypeCodes) {
  struct Case {
    Variant value;
    TVarType type;
  } cases[] = {
      {Variant(), varEmpty},
      {Variant::Null(), varNull},
      {Variant(true), varBoolean},
      {Variant(int8_t{-1}), varShortInt},
      {Variant(uint8_t{1}), varByte},
      {Variant(int16_t{1}), varSmallint},
      {Variant(uint16_t{1}), varWord},
      {Variant(1), varInteger},
      {Variant(1u), varLongWord},
      {Variant(int64_t{1}), varInt64},
      {Variant(1ull << 63), varDouble},
      {Variant(1.5f), varSingle},
      {Variant(1.5), varDouble},
      {Variant("a"), varString},
      {Variant('a'), varString},
      {Variant(std::string("a")), varString},
      {Variant(std::string_view("a")), varString},
      {Variant::FromOleStr("a"), varOleStr},
      {Variant::FromDate(1), varDate},
      {Variant::FromCurrency(int64_t{15000}), varCurrency},
      {Variant::FromCurrency(1.5), varCurrency},
      {Variant::FromError(5), varError},
      {Variant::CreateArray(0, 1), varArray | varVariant},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.VarType(), c.type) << VarTypeAsText(c.type);
  // The double overload scales: 1.5 x 10000 is 15000, the same amount as the int64_t{15000} row.
  EXPECT_EQ(Variant::FromCurrency(1.5).ToCurrency(), 15000);
  // The cast selects the const char* overload explicitly.
  EXPECT_EQ(Variant(static_cast<const char*>(nullptr)).ToString(), "");
  EXPECT_EQ(VarTypeAsText(varString), "String");
  EXPECT_EQ(VarTypeAsText(varArray | varVariant), "Array Variant");
  // A code without a name is padded with zeros to four digits, so 0x0F shows as 000F.
  EXPECT_EQ(VarTypeAsText(0x0F), "$000F");
}

// Texts up to 31 bytes are kept inside the value and longer ones on the heap;
// either way every constructor, copy and move keeps the bytes (NULs too).
TEST_F(VariantTest, TextsKeepTheirBytesOnBothSidesOfTheInlineLength) {
  // 31 bytes is the last size stored inline and 32 the first on the heap; 0 and 200 cover the far
  // ends.
  for (size_t size : {0u, 1u, 30u, 31u, 32u, 200u}) {
    std::string text(size, 'x');
    // A NUL goes in the middle: for 31 bytes at index 15. Code that measured the text by its
    // terminator would return 15 bytes and fail the comparisons below.
    if (size > 1) text[size / 2] = '\0';
    const Variant made[] = {Variant(text), Variant(std::string_view(text)), Variant::FromOleStr(text)};
    for (const Variant& v : made) {
      Variant copy = v;
      Variant moved = std::move(copy);
      // Starts as an Integer so that the assignment has to switch the storage from a number to a
      // text, not just overwrite one text with another.
      Variant assigned = Variant(1);
      assigned = moved;
      // The braced list copies its members, so what is compared has been through one more copy.
      // The moved-from variable is left out, since its content is not specified.
      for (const Variant& each : {v, moved, assigned}) {
        EXPECT_EQ(each.RawText(), text) << size;
        EXPECT_EQ(each.ToString(), text) << size;
      }
    }
    // Index 2 is the value made by FromOleStr; its tag must hold for inline and heap texts alike.
    EXPECT_EQ(made[2].VarType(), varOleStr);
    EXPECT_TRUE(made[0] == made[1]) << size;
  }
  // 40 bytes puts this text on the heap while "b" stays inline, so the comparison and the
  // concatenation below mix both kinds of storage. The first letter decides the order, not the
  // length.
  Variant longText(std::string(40, 'a'));
  Variant shortText("b");
  EXPECT_TRUE(longText < shortText);
  // The view from RawText points into the temporary sum, which lives until the end of this
  // comparison. Keeping the view in a variable would leave it dangling.
  EXPECT_EQ((longText + shortText).RawText(), std::string(40, 'a') + "b");
}

// Dates print day first, so 5 March 2024 is 05/03/2024, and a time of midnight is left off.
// Currency -15000 is -1.5 after dividing by 10000.
TEST_F(VariantTest, ToStringFollowsVarToStr) {
  struct Case {
    Variant value;
    std::string text;
  } cases[] = {
      {Variant::Null(), ""},
      {Variant(), ""},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(-12), "-12"},
      {Variant(INT64_MAX), "9223372036854775807"},
      {Variant(1.5), "1.5"},
      {Variant(1e20), "1E20"},
      {Variant(0.1f), "0.100000001490116"},  // Single widens before the 15-digit conversion
      {Variant::FromCurrency(int64_t{-15000}), "-1.5"},
      {Variant::FromDate(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0)), "05/03/2024 14:07:09"},
      {Variant::FromDate(EncodeDate(2024, 3, 5)), "05/03/2024"},
      {Variant("texto"), "texto"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.ToString(), c.text) << c.text;
  // Must follow the loop: ToString uses the separator in force when it is called, so an earlier
  // switch would change the rows with decimals.
  SetDecimalSeparator(',');
  EXPECT_EQ(Variant(1.5).ToString(), "1,5");
}

// Two classes are told apart: a cast error when the value has no reading in the target type, and
// an overflow error when it has one that does not fit. Both texts name the type the value is
// stored as, not a type it passed through on the way.
TEST_F(VariantTest, ConversionFailuresCarryThePlatformTexts) {
  using C = EVariantTypeCastError;
  using O = EVariantOverflowError;
  ExpectRaises<C>([] { Variant("abc").ToDouble(); }, "Could not convert variant of type (String) into type (Double)");
  ExpectRaises<C>([] { Variant::Null().ToDouble(); }, "Could not convert variant of type (Null) into type (Double)");
  ExpectRaises<C>([] { Variant::Null().ToInt(); }, "Could not convert variant of type (Null) into type (Integer)");
  ExpectRaises<C>([] { Variant::Null().ToInt64(); }, "Could not convert variant of type (Null) into type (Int64)");
  ExpectRaises<C>([] { Variant::Null().ToBool(); }, "Could not convert variant of type (Null) into type (Boolean)");
  ExpectRaises<C>([] { Variant::Null().ToCurrency(); }, "Could not convert variant of type (Null) into type (Currency)");
  ExpectRaises<C>([] { Variant::Null().ToDate(); }, "Could not convert variant of type (Null) into type (Date)");
  // The strict cast is needed here, since plain ToString turns Null into an empty text.
  ExpectRaises<C>([] { Variant::Null().ToStringStrict(); }, "Could not convert variant of type (Null) into type (String)");
  ExpectRaises<C>([] { Variant("abc").ToInt(); }, "Could not convert variant of type (String) into type (Integer)");
  ExpectRaises<C>([] { Variant::FromOleStr("x").ToInt(); }, "Could not convert variant of type (OleStr) into type (Integer)");
  ExpectRaises<C>([] { Variant("abc").ToBool(); }, "Could not convert variant of type (String) into type (Boolean)");
  ExpectRaises<C>([] { Variant("abc").ToDate(); }, "Could not convert variant of type (String) into type (Date)");
  ExpectRaises<C>([] { Variant("abc").ToCurrency(); }, "Could not convert variant of type (String) into type (Currency)");
  ExpectRaises<C>([] { Variant::FromError(1).ToDouble(); }, "Could not convert variant of type (Error) into type (Double)");
  ExpectRaises<C>([] { Variant(1).ToInterface(); }, "Could not convert variant of type (Integer) into type (Unknown)");
  ExpectRaises<C>([] { Variant::CreateArray(0, 0).ToString(); },
                  "Could not convert variant of type (Array Variant) into type (String)");
  // 1e10 is a whole number but lies above the Integer limit of 2147483647.
  ExpectRaises<O>([] { Variant(1e10).ToInt(); }, "Overflow while converting variant of type (Double) into type (Integer)");
  ExpectRaises<O>([] { Variant(INT64_MAX).ToInt(); }, "Overflow while converting variant of type (Int64) into type (Integer)");
  // NaN has no integer value, and it is reported as an overflow rather than as a cast error.
  ExpectRaises<O>([] { Variant(std::nan("")).ToInt64(); }, "Overflow while converting variant of type (Double) into type (Int64)");
  // The text reads well as a number, 99999999999, so the failure is one of range, unlike "abc"
  // above. The message still names String as the source.
  ExpectRaises<O>([] { Variant("99999999999").ToInt(); }, "Overflow while converting variant of type (String) into type (Integer)");
  // Currency holds the amount x 10000 in an int64, which ends near 9.2e18, far below 1e304.
  ExpectRaises<O>([] { Variant(1e300).ToCurrency(); }, "Overflow while converting variant of type (Double) into type (Currency)");
  // 70000 fits an Integer but exceeds 32767, the highest Smallint.
  ExpectRaises<O>([] { Variant(70000).AsType(varSmallint); }, "Overflow while converting variant of type (Integer) into type (Smallint)");
}

// Each row runs one value through several conversions. Currency follows the same rounding as
// doubles: 25000 is 2.5 and gives 2, 35000 is 3.5 and gives 4. True counts as -1 as a number, and
// the Date 1.75 rounds to 2.
TEST_F(VariantTest, NumericConversions) {
  struct Case {
    Variant value;
    int32_t as_int;
    double as_double;
    bool as_bool;
  } cases[] = {
      {Variant(), 0, 0, false},
      {Variant(2.5), 2, 2.5, true},  // half to even
      {Variant(3.5), 4, 3.5, true},
      {Variant(-2.5), -2, -2.5, true},
      {Variant("12"), 12, 12, true},
      {Variant(" 12"), 12, 12, true},
      {Variant("2.5"), 2, 2.5, true},
      {Variant("0"), 0, 0, false},
      {Variant::FromCurrency(int64_t{25000}), 2, 2.5, true},
      {Variant::FromCurrency(int64_t{35000}), 4, 3.5, true},
      {Variant(true), -1, -1, true},
      {Variant(false), 0, 0, false},
      {Variant::FromDate(1.75), 2, 1.75, true},
      {Variant(0.0), 0, 0, false},
      {Variant(-7), -7, -7, true},
      {Variant(int64_t{-3}), -3, -3, true},
      {Variant(uint8_t{200}), 200, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.ToString());
    EXPECT_EQ(c.value.ToInt(), c.as_int);
    EXPECT_EQ(c.value.ToDouble(), c.as_double);
    EXPECT_EQ(c.value.ToBool(), c.as_bool);
    // Anything but a text is a date by its number.
    if (!c.value.IsText()) {
      // Texts are skipped because ToDate reads them by the date format; that path has its own
      // check below.
      EXPECT_EQ(c.value.ToDate(), c.as_double);
    }
  }
  // The first pair is spelled out because the list's element type is deduced from it; the nested
  // braces have no type of their own. "-1" and "0.0" are read as numbers, then tested against 0.
  for (auto [text, truth] : {std::pair{"TRUE", true}, {"true", true}, {"False", false}, {"-1", true}, {"0.0", false}}) {
    EXPECT_EQ(Variant(text).ToBool(), truth) << text;
  }
  // A leading $ marks hexadecimal, so "$10" is 16.
  EXPECT_EQ(Variant("$10").ToInt(), 16);
  // 1.23456 x 10000 is 12345.6, which rounds to 12346.
  EXPECT_EQ(Variant("1.23456").ToCurrency(), 12346);
  EXPECT_EQ(Variant(7).ToCurrency(), 70000);
  EXPECT_EQ(Variant("05/03/2024").ToDate(), EncodeDate(2024, 3, 5));
  // Comes last because the texts above, such as "2.5" and "1.23456", need the point. After the
  // switch the point is not accepted as a second separator, so "1.5" raises.
  SetDecimalSeparator(',');
  EXPECT_EQ(Variant("1,5").ToDouble(), 1.5);
  EXPECT_THROW(Variant("1.5").ToDouble(), EVariantTypeCastError);
}

TEST_F(VariantTest, AsTypeConvertsToEachSimpleType) {
  EXPECT_EQ(Variant("12").AsType(varSmallint).VarType(), varSmallint);
  EXPECT_EQ(Variant("12").AsType(varByte).ToInt(), 12);
  // Byte has no negative values, so -1 is out of range rather than unreadable.
  EXPECT_THROW(Variant(-1).AsType(varByte), EVariantOverflowError);
  EXPECT_EQ(Variant(1.5).AsType(varCurrency).ToCurrency(), 15000);
  EXPECT_EQ(Variant("True").AsType(varBoolean).VarType(), varBoolean);
  EXPECT_EQ(Variant(12).AsType(varString).ToString(), "12");
  EXPECT_EQ(Variant(12).AsType(varOleStr).VarType(), varOleStr);
  EXPECT_TRUE(Variant::Null().AsType(varInteger).IsNull());
  // A Single ends near 3.4e38; the value must raise instead of turning into infinity.
  EXPECT_THROW(Variant(1e300).AsType(varSingle), EVariantOverflowError);
  // An interface type is not a target a number can be converted to, so this is a cast error.
  EXPECT_THROW(Variant(1).AsType(varUnknown), EVariantTypeCastError);
}

// Expected value and type of an operation.
struct ArithCase {
  const char* name;
  // Held as a function so that the operation runs inside the loop, under the trace that names its
  // row, and not while the table is being built.
  std::function<Variant()> op;
  Variant value;
  // Checked apart from the value because == is loose: Integer 3 equals Double 3.0, so a result of
  // the wrong type would otherwise pass.
  TVarType type;
};

// Sums widen instead of wrapping: INT32_MAX + 1 gives Int64 2147483648, and Byte 200 + 100 gives
// Integer 300. True is -1, so true + 1 is 0, and true and 6 is 6 because -1 has every bit set.
// Currency 1 x 0.33333 is 0.33333, cut to the four decimals 0.3333, stored as 3333.
TEST_F(VariantTest, ArithmeticFollowsThePlatformRules) {
  // Captured by value in the date rows. Adding 0.5 means twelve hours, and day minus (day - 2.5)
  // comes back as the plain number 2.5.
  const TDateTime day = EncodeDate(2024, 3, 5);
  // Integer division truncates toward zero: -7 div 2 is -3 and -7 mod 2 is -1, so -3 x 2 - 1 gives
  // -7 again. Operands are rounded before dividing: 7.6 becomes 8, and 8 div 2 is 4. INT64_MIN by
  // -1 needs its own handling, as the quotient 9223372036854775808 does not fit an Int64 and the
  // C++ operation is undefined; div gives a Double and mod gives 0.
  ArithCase cases[] = {
      {"int+int", [] { return Variant(1) + Variant(2); }, Variant(3), varInteger},
      {"int overflow widens", [] { return Variant(INT32_MAX) + Variant(1); }, Variant(int64_t{2147483648}), varInt64},
      {"int*int widens", [] { return Variant(65536) * Variant(65536); }, Variant(int64_t{1} << 32), varInt64},
      {"int64 overflow to double", [] { return Variant(INT64_MAX) + Variant(1); }, Variant(9223372036854775808.0), varDouble},
      {"int64 product overflow", [] { return Variant(INT64_MAX) * Variant(2); }, Variant(18446744073709551614.0), varDouble},
      {"byte+byte", [] { return Variant(uint8_t{200}) + Variant(uint8_t{100}); }, Variant(300), varInteger},
      {"longword+int", [] { return Variant(4000000000u) + Variant(1); }, Variant(int64_t{4000000001}), varInt64},
      {"text+text", [] { return Variant("ab") + Variant("cd"); }, Variant("abcd"), varString},
      {"olestr+olestr", [] { return Variant::FromOleStr("a") + Variant::FromOleStr("b"); }, Variant("ab"), varOleStr},
      {"text+number", [] { return Variant("1") + Variant(2); }, Variant(3.0), varDouble},
      {"text-text", [] { return Variant("5") - Variant("2"); }, Variant(3.0), varDouble},
      {"double+int", [] { return Variant(1.5) + Variant(1); }, Variant(2.5), varDouble},
      {"single+single", [] { return Variant(0.5f) + Variant(0.25f); }, Variant(0.75), varDouble},
      {"null+int", [] { return Variant::Null() + Variant(1); }, Variant::Null(), varNull},
      {"text*null", [] { return Variant("x") * Variant::Null(); }, Variant::Null(), varNull},
      {"empty+int", [] { return Variant() + Variant(1); }, Variant(1), varInteger},
      {"empty+text", [] { return Variant() + Variant("a"); }, Variant("a"), varString},
      {"empty+empty", [] { return Variant() + Variant(); }, Variant(), varEmpty},
      {"bool+int", [] { return Variant(true) + Variant(1); }, Variant(0), varInteger},
      {"currency+int", [] { return Variant::FromCurrency(1.5) + Variant(1); }, Variant::FromCurrency(2.5), varCurrency},
      {"currency*currency", [] { return Variant::FromCurrency(1.5) * Variant::FromCurrency(1.5); },
       Variant::FromCurrency(2.25), varCurrency},
      {"currency*double", [] { return Variant::FromCurrency(int64_t{10000}) * Variant(0.33333); },
       Variant::FromCurrency(int64_t{3333}), varCurrency},
      {"currency+text", [] { return Variant::FromCurrency(1.0) + Variant("0.25"); }, Variant::FromCurrency(1.25), varCurrency},
      {"date+int", [day] { return Variant::FromDate(day) + Variant(1); }, Variant::FromDate(day + 1), varDate},
      {"date-date", [day] { return Variant::FromDate(day) - Variant::FromDate(day - 2.5); }, Variant(2.5), varDouble},
      {"date+text date", [day] { return Variant::FromDate(0.5) + Variant("05/03/2024"); }, Variant::FromDate(day + 0.5), varDate},
      {"divide", [] { return Variant(7) / Variant(2); }, Variant(3.5), varDouble},
      {"divide exact", [] { return Variant(6) / Variant(3); }, Variant(2.0), varDouble},
      {"divide null", [] { return Variant(6) / Variant::Null(); }, Variant::Null(), varNull},
      {"div", [] { return VarDiv(Variant(7), Variant(2)); }, Variant(3), varInteger},
      {"div negative", [] { return VarDiv(Variant(-7), Variant(2)); }, Variant(-3), varInteger},
      {"div rounds floats", [] { return VarDiv(Variant(7.6), Variant("2")); }, Variant(4), varInteger},
      {"div int64", [] { return VarDiv(Variant(int64_t{10}), Variant(3)); }, Variant(int64_t{3}), varInt64},
      {"div lowest by -1", [] { return VarDiv(Variant(INT64_MIN), Variant(-1)); }, Variant(9223372036854775808.0), varDouble},
      {"mod", [] { return VarMod(Variant(7), Variant(2)); }, Variant(1), varInteger},
      {"mod negative", [] { return VarMod(Variant(-7), Variant(2)); }, Variant(-1), varInteger},
      {"mod by -1", [] { return VarMod(Variant(INT64_MIN), Variant(-1)); }, Variant(int64_t{0}), varInt64},
      {"negate int", [] { return -Variant(5); }, Variant(-5), varInteger},
      {"negate lowest int", [] { return -Variant(INT32_MIN); }, Variant(int64_t{2147483648}), varInt64},
      {"negate lowest int64", [] { return -Variant(INT64_MIN); }, Variant(9223372036854775808.0), varDouble},
      {"negate text", [] { return -Variant("2.5"); }, Variant(-2.5), varDouble},
      {"negate null", [] { return -Variant::Null(); }, Variant::Null(), varNull},
      {"negate currency", [] { return -Variant::FromCurrency(1.5); }, Variant::FromCurrency(-1.5), varCurrency},
      {"and bools", [] { return VarAnd(Variant(true), Variant(false)); }, Variant(false), varBoolean},
      {"or bool text", [] { return VarOr(Variant(false), Variant("TRUE")); }, Variant(true), varBoolean},
      {"xor texts", [] { return VarXor(Variant("true"), Variant("false")); }, Variant(true), varBoolean},
      {"and ints", [] { return VarAnd(Variant(12), Variant(10)); }, Variant(8), varInteger},
      {"or int64", [] { return VarOr(Variant(int64_t{1}), Variant(2)); }, Variant(int64_t{3}), varInt64},
      {"xor ints", [] { return VarXor(Variant(5), Variant(3)); }, Variant(6), varInteger},
      {"and bool int", [] { return VarAnd(Variant(true), Variant(6)); }, Variant(6), varInteger},
      {"and null", [] { return VarAnd(Variant::Null(), Variant(true)); }, Variant::Null(), varNull},
      {"not bool", [] { return VarNot(Variant(true)); }, Variant(false), varBoolean},
      {"not int", [] { return VarNot(Variant(0)); }, Variant(-1), varInteger},
      {"not text bool", [] { return VarNot(Variant("False")); }, Variant(true), varBoolean},
      {"not null", [] { return VarNot(Variant::Null()); }, Variant::Null(), varNull},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Variant r = c.op();
    EXPECT_EQ(r.VarType(), c.type);
    // Null carries nothing beyond its type, so the type check above already settles these rows.
    if (!c.value.IsNull()) {
      EXPECT_EQ(r, c.value) << r.ToString() << " vs " << c.value.ToString();
    }
  }
}

TEST_F(VariantTest, ArithmeticFailures) {
  ExpectRaises<EDivByZero>([] { VarDiv(Variant(1), Variant(0)); }, "Division by zero");
  // The right side is rounded to an integer first; 0.2 becomes 0 and so counts as a zero divisor.
  ExpectRaises<EDivByZero>([] { VarMod(Variant(1), Variant(0.2)); }, "Division by zero");
  // Two integers still divide as floating point under "/", hence a different class and text from
  // VarDiv above.
  ExpectRaises<EZeroDivide>([] { Variant(1) / Variant(0); }, "Floating point division by zero");
  ExpectRaises<EInvalidOp>([] { Variant(0) / Variant(0.0); }, "Invalid floating point operation");
  // The product 1e309 is beyond the largest double, about 1.8e308, and raises instead of giving
  // infinity.
  ExpectRaises<EOverflow>([] { Variant(1e308) * Variant(10); }, "Floating point overflow");
  // INT64_MAX is taken as the scaled amount, so adding 1 means adding 10000 to a full int64.
  // Currency does not widen to Double here, unlike Int64.
  ExpectRaises<EOverflow>([] { Variant::FromCurrency(INT64_MAX) + Variant(1); }, "Floating point overflow");
  ExpectRaises<EVariantTypeCastError>([] { Variant("abc") - Variant(1); },
                                      "Could not convert variant of type (String) into type (Double)");
  // The same text as above, but beside a Date it is read as a date, so the message names Date as
  // the target.
  ExpectRaises<EVariantTypeCastError>([] { Variant::FromDate(1) + Variant("abc"); },
                                      "Could not convert variant of type (String) into type (Date)");
  IntfPtr<IProbe> probe(new TProbe);
  ExpectRaises<EVariantInvalidOpError>([&] { Variant(probe) + Variant(1); }, "Invalid variant operation");
  ExpectRaises<EVariantInvalidOpError>([] { Variant::CreateArray(0, 1) * Variant(2); }, "Invalid variant operation");
  // The cast to void discards the result on purpose; the comparison is run for its exception.
  ExpectRaises<EVariantInvalidOpError>([&] { (void)(Variant(probe) == Variant(1)); }, "Invalid variant operation");
}

// INT64_MAX and INT64_MAX - 1 would both round to 9223372036854775808.0 as doubles and look equal,
// so integers must be compared as integers. False sorts below true between Booleans, although true
// equals -1 beside a number. "2" sorts after "10" as a text because '2' follows '1'. "abc" before
// "ABC" is not byte order, where capitals come first.
TEST_F(VariantTest, Comparisons) {
  struct Case {
    Variant a, b;
    // The <= result is stored, not derived from the other two or from swapped operands: for Null
    // beside 1, and for NaN beside NaN, both orderings are false.
    bool eq, lt, le;
  } cases[] = {
      {Variant(1), Variant(1.0), true, false, true},
      {Variant(1), Variant(2), false, true, true},
      {Variant("a"), Variant("b"), false, true, true},
      {Variant("abc"), Variant("ABC"), false, true, true},  // case-sensitive, lower case first
      {Variant("2"), Variant("10"), false, false, false},     // texts compare as texts
      {Variant(2), Variant("10"), false, true, true},         // a number reads the text as a number
      {Variant::Null(), Variant::Null(), true, false, true},
      {Variant::Null(), Variant(1), false, false, false},
      {Variant(1), Variant::Null(), false, false, false},
      {Variant(), Variant(0), true, false, true},
      {Variant(), Variant(""), true, false, true},
      {Variant(), Variant(-1), false, false, false},
      {Variant(true), Variant("true"), true, false, true},
      {Variant(false), Variant(true), false, true, true},
      {Variant(true), Variant(-1), true, false, true},
      {Variant::FromCurrency(int64_t{20000}), Variant(2), true, false, true},
      {Variant::FromCurrency(int64_t{20001}), Variant(2), false, false, false},
      {Variant::FromCurrency(1.5), Variant(1.6), false, true, true},
      {Variant(INT64_MAX), Variant(INT64_MAX - 1), false, false, false},  // exact, not through doubles
      {Variant::FromDate(EncodeDate(2024, 3, 5)), Variant("05/03/2024"), true, false, true},
      {Variant(std::nan("")), Variant(std::nan("")), false, false, false},
  };
  for (const auto& c : cases) {
    // ToString is usable for the trace because Null and Empty give an empty text; the strict cast
    // would raise on the Null rows.
    SCOPED_TRACE(VarTypeAsText(c.a.VarType()) + " " + c.a.ToString() + " vs " + VarTypeAsText(c.b.VarType()) + " " +
                 c.b.ToString());
    EXPECT_EQ(c.a == c.b, c.eq);
    EXPECT_EQ(c.a != c.b, !c.eq);
    EXPECT_EQ(c.a < c.b, c.lt);
    EXPECT_EQ(c.a <= c.b, c.le);
    // The > and >= operators are checked with the operands swapped, so the same expected columns
    // serve for them.
    EXPECT_EQ(c.b > c.a, c.lt);
    EXPECT_EQ(c.b >= c.a, c.le);
  }
  using R = TVariantRelationship;
  // Null beside a value is neither less nor greater, just not equal, which matches the false
  // orderings in the table.
  EXPECT_EQ(VarCompareValue(Variant::Null(), Variant(1)), R::vrNotEqual);
  EXPECT_EQ(VarCompareValue(Variant::Null(), Variant::Null()), R::vrEqual);
  // VarCompareValue is stricter than == here: Empty and 0 are equal in the table above but not
  // equal through this call. The two are not interchangeable when Empty can occur.
  EXPECT_EQ(VarCompareValue(Variant(), Variant(0)), R::vrNotEqual);
  EXPECT_EQ(VarCompareValue(Variant(), Variant()), R::vrEqual);
  EXPECT_EQ(VarCompareValue(Variant(1), Variant(2)), R::vrLessThan);
  EXPECT_EQ(VarCompareValue(Variant("b"), Variant("a")), R::vrGreaterThan);
  // A text that is no number raises when ordered against one; it does not quietly compare as
  // false.
  EXPECT_THROW((void)(Variant(1) < Variant("abc")), EVariantTypeCastError);
}

// Both bounds are inclusive, so 1 to 3 holds three elements, and indexes count from the low bound,
// not from 0.
TEST_F(VariantTest, ArraysHaveBoundsAndCopyWithTheValue) {
  Variant a = Variant::CreateArray(1, 3);
  EXPECT_TRUE(a.IsArray());
  EXPECT_EQ(a.ArrayLowBound(), 1);
  EXPECT_EQ(a.ArrayHighBound(), 3);
  EXPECT_TRUE(a.GetElement(2).IsEmpty());
  a.SetElement(3, Variant("x"));
  // Taken before element 3 is overwritten: the copy must go on showing "x" while the original
  // shows 7.
  Variant copy = a;
  a.SetElement(3, Variant(7));
  EXPECT_EQ(copy.GetElement(3).ToString(), "x");
  EXPECT_EQ(a.GetElement(3).ToInt(), 7);
  // 0 is just below the low bound 1, and 4 in the next check is just above the high bound 3.
  ExpectRaises<EVariantBadIndexError>([&] { a.GetElement(0); }, "Variant or safe array index out of bounds");
  ExpectRaises<EVariantBadIndexError>([&] { a.SetElement(4, Variant(1)); }, "Variant or safe array index out of bounds");
  ExpectRaises<EVariantBadIndexError>([] { Variant(1).ArrayLowBound(); }, "Variant is not an array");
  // 0 to INT32_MAX would need 2147483648 elements, one more than an int32_t can count.
  ExpectRaises<EVariantBadIndexError>([] { Variant::CreateArray(0, INT32_MAX); }, "Error creating variant or safe array");
  // High may lie one below low, which makes an empty array as at the end of this test, but 5 to 3
  // gives a count of -1 and raises.
  ExpectRaises<EVariantBadIndexError>([] { Variant::CreateArray(5, 3); }, "Error creating variant or safe array");
  // Redimensioning moves the high bound and keeps the low one, so element 3 still holds 7.
  a.ArrayRedim(4);
  EXPECT_EQ(a.ArrayHighBound(), 4);
  EXPECT_EQ(a.GetElement(3).ToInt(), 7);
  Variant b = Variant::ArrayOf({Variant(1), Variant("two"), Variant::Null()});
  EXPECT_EQ(b.ArrayLowBound(), 0);
  EXPECT_EQ(b.ArrayHighBound(), 2);
  EXPECT_EQ(b.GetElement(1).ToString(), "two");
  EXPECT_TRUE(b.GetElement(2).IsNull());
  Variant empty = Variant::CreateArray(0, -1);
  EXPECT_EQ(empty.ArrayHighBound(), -1);
}

TEST_F(VariantTest, InterfacesAreHeldByReference) {
  // This pointer holds the first reference; the counts below are measured from 1.
  IntfPtr<IProbe> probe(new TProbe);
  // A plain pointer reads the count without adding to it. It stays valid for as long as probe
  // holds the object.
  auto* obj = static_cast<TProbe*>(probe.get());
  {
    Variant v(probe);
    EXPECT_EQ(v.VarType(), varUnknown);
    EXPECT_EQ(obj->RefCount(), 2);
    // Copying a variant shares the object and adds a reference, in contrast to arrays, whose
    // elements are copied.
    Variant copy = v;
    EXPECT_EQ(obj->RefCount(), 3);
    // ASSERT rather than EXPECT, because the next line calls through the result and must not run
    // if the query gave nothing.
    ASSERT_TRUE(copy.Query<IProbe>());
    EXPECT_EQ(copy.Query<IProbe>()->Answer(), 42);
    EXPECT_TRUE(v.IsInterface());
    // The same interface is wrapped again under the other tag; the temporary releases its
    // reference at the end of the statement.
    EXPECT_EQ(Variant::FromDispatch(v.ToInterface()).VarType(), varDispatch);
  }
  // Both variants are gone at the end of the inner scope, so a count above 1 here would mean a
  // leaked reference.
  EXPECT_EQ(obj->RefCount(), 1);
  // Empty gives no interface without raising, unlike an Integer, which raises the cast error.
  EXPECT_FALSE(Variant().ToInterface());
  ExpectRaises<EVariantTypeCastError>([&] { Variant(probe).ToString(); },
                                      "Could not convert variant of type (Unknown) into type (String)");
}

}  // namespace
}  // namespace kuv
