/*
 * Runs expressions through a real parser and compares the type and text of each result, so a
 * change of result type fails as surely as a wrong value. The fixture registers the base module
 * without report hooks; the hook tests instead attach modules of their own through the parser's
 * OnCallFunction. The last tests call the money speller directly, first with amounts in cents and
 * then through the buffer interface that the expression function uses.
 */
#include "dimmod/expr_base_module.h"

#include <gtest/gtest.h>

#include "dimmod/check_digits.h"
#include "dimmod/extenso.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/expr/constraint_parser.h"

namespace kuv {
namespace {

// The value's type and text, or the error's text.
std::string Eval(TExprParser& parser, std::string_view text) {
  // Errors become text as well, so one table of cases can hold both results and failures.
  try {
    parser.SetExpression(text);
    Variant v = parser.Evaluate();
    return VarTypeAsText(v.VarType()) + " " + v.ToString();
  } catch (const Exception& e) {
    return "error: " + e.Message();
  }
}

// Each test gets a new fixture and so a fresh parser: variables and hooks do not carry over, while
// the registered module stays for the whole process.
class ExprBaseModule : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterExprBaseModule();
    RegisterExprBaseModule();  // once per library: a second call adds nothing
    parser_.SetVariable("d", Variant::FromDate(EncodeDate(2026, 2, 13)));
  }
  // The qualification is needed: a plain Eval would find this member, which hides the free
  // function.
  std::string Eval(std::string_view text) { return kuv::Eval(parser_, text); }
  TExprParser parser_;
};

TEST_F(ExprBaseModule, AnswersItsFunctionsWithTheirTypes) {
  // Two check digits worked out: '12' gives 1*1 + 2*3 = 7, hence 3; '12345' gives 1*3 + 2*1 + 3*3
  // + 4*1 + 5*3 = 33, hence 7. The rounding cases pair 2.5 with 3.5 to tell half-to-even from
  // half-up, and 3000000000.0 lies beyond the 32-bit limit of 2147483647.
  const std::pair<const char*, std::string> cases[] = {
      {"codean('12')", "String 123"},
      {"codean(55)", "String 550"},
      {"codean('400638133393')", "String 4006381333931"},
      {"codean('')", "String 0"},
      {"codean('1a')", "error: 'a' is not a valid integer value"},
      {"calculadigitobarra('12')", "String 123"},
      {"calculadigitobarra('55')", "String 550"},
      {"calculadigitobarra('400638133393')", "String 4006381333931"},
      {"calculadigitobarra('12345')", "String 123457"},  // odd length: the table starts at entry 2
      {"calculadigitobarra('1a')", "String 1a9"},        // the letter counts as 0
      {"abs(-2)", "Double 2"},
      {"div(7, 2)", "Integer 3"},
      {"mod(7, 2)", "Integer 1"},
      {"div(7, 0)", "error: Division by zero"},
      {"round(2.5)", "Integer 2"},
      {"round(3.5)", "Integer 4"},
      {"round(-2.5)", "Integer -2"},
      {"round(2.51)", "Integer 3"},
      {"round(3000000000.0)", "error: Overflow while converting variant of type (Double) into type (Integer)"},
      {"ceil(1.2)", "Integer 2"},
      {"floor(-1.2)", "Integer -2"},
      {"max_num(1, 2)", "Double 2"},
      {"max_num(2, '1')", "Double 2"},
      {"min_num(1, 2)", "Double 1"},
      {"max_num(2, 2.0) + min_num(3, 3)", "Double 5"},
      {"sign(0)", "Integer 1"},
      {"sign(-0.5)", "Integer -1"},
      {"sqrt(9)", "Double 3"},
      {"sqrt(-1)", "error: Invalid floating point operation"},
      {"pow(2, 0.5)", "Double 1.41421353816986"},  // single precision, not 1.4142135623731
      {"pow(2, 'x')", "error: Could not convert variant of type (String) into type (Double)"},
      {"null_to_z(null)", "Byte 0"},
      {"null_to_z('')", "Byte 0"},
      {"null_to_z(5)", "Integer 5"},
      {"null_to_z('a')", "String a"},
      {"year(d)", "Word 2026"},
      {"day(d)", "Word 13"},
      {"month(d)", "Word 2"},
      {"extenso(0)", "String zero reais"},
      {"extenso(1)", "String um real"},
      {"extenso(1.5)", "String um real e cinquenta centavos"},
      {"extenso(1000000)", std::string("String um milhão de reais"_w)},
      {"extenso(1234.56)", "String mil duzentos e trinta e quatro reais e cinquenta e seis centavos"},
      {"extenso('abc')", "error: 'abc' is not a valid floating point value"},
      // Names compare exactly: others are left to the next module, here none.
      {"ABS(1)", "error: Could not invoke function"},
      {"yearmonth()", "error: Could not invoke function"},
      {"cbarrainterno('a', 'b', 'c', 1, 2)", "error: Could not invoke function"},
      {"FormatCardNumber('4111111111111111')", "error: Could not invoke function"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Eval(text), expected) << text;
}

TEST_F(ExprBaseModule, TodaysDateHasNoTimeAndMonthYearReadsYyyymm) {
  double before = Date();
  parser_.SetExpression("date()");
  Variant today = parser_.Evaluate();
  EXPECT_EQ(today.VarType(), varDate);
  EXPECT_TRUE(today.ToDouble() == before || today.ToDouble() == Date()) << today.ToDouble();  // midnight may pass
  int year = 0, month = 0, day = 0;
  // Year and month come from the value that date() gave, so the two functions are checked against
  // each other.
  DecodeDate(today.ToDouble(), year, month, day);
  parser_.SetExpression("monthyear()");
  Variant monthYear = parser_.Evaluate();
  EXPECT_EQ(monthYear.VarType(), varInteger);
  // Dividing by 100 drops the month and the remainder is the month: 202602 splits into 2026 and 2.
  EXPECT_EQ(monthYear.ToInt() / 100, year);
  EXPECT_EQ(monthYear.ToInt() % 100, month);
}

// The reports library's module answers the two report-model functions through its hook.
TEST_F(ExprBaseModule, TheReportModelFunctionsAreAnsweredOnlyThroughTheHook) {
  TReportModelFunctions report;
  // Adding the two integers shows that they arrive as numbers: 2 and the text '3' give 5, not 23.
  report.BuildInternalBarcode = [](const std::string& p, const std::string& c, const std::string& i, int32_t a,
                                   int32_t b) { return p + "/" + c + "/" + i + "/" + std::to_string(a + b); };
  // Needs a text of at least four characters, since size() - 4 is unsigned and would wrap below
  // that.
  report.MaskCardNumber = [](const std::string& n) { return "**** " + n.substr(n.size() - 4); };
  TExprBaseModule reports(std::move(report));
  // The hook refers to the local module, so the parser must not evaluate anything through it once
  // this test has returned.
  parser_.OnCallFunction = [&](TExprParser& p, TExprFunc& node, Variant& v) { return reports.Call(p, node, v); };
  EXPECT_EQ(Eval("cbarrainterno('P1', 'AZ', 'X', 2, '3')"), "String P1/AZ/X/5");
  EXPECT_EQ(Eval("FormatCardNumber('4111111111111234')"), "String **** 1234");
  EXPECT_EQ(Eval("formatcardnumber('1234')"), "error: Could not invoke function");
  TExprBaseModule system;
  Variant untouched("kept");
  parser_.OnCallFunction = [&](TExprParser& p, TExprFunc& node, Variant& v) {
    // The module gets a variant that already holds a text instead of v, which shows that declining
    // a call leaves the caller's value unwritten.
    bool answered = system.Call(p, node, untouched);
    v = untouched;
    return answered;
  };
  EXPECT_EQ(Eval("cbarrainterno('P1', 'AZ', 'X', 2, 3)"), "error: Could not invoke function");
  EXPECT_EQ(untouched.ToString(), "kept");
}

TEST(Extenso, SpellsAmountsInBrazilianPortugueseAsMoney) {
  // Amounts are in cents, so 2100 is 21 reais. The word "de" follows when the reais end in whole
  // millions or higher groups: 200000000 gives "milhões de reais", while 100100000 ends in "mil
  // reais". The last case has fifteen digits of reais and two of cents.
  const std::pair<int64_t, std::string_view> cases[] = {
      {1, "um centavo"},
      {50, "cinquenta centavos"},
      {200, "dois reais"},
      {2100, "vinte e um reais"},
      {10000, "cem reais"},
      {10100, "cento e um reais"},
      {31500, "trezentos e quinze reais"},
      {100000, "mil reais"},
      {110000, "mil e cem reais"},
      {101000, "mil e dez reais"},
      {123400, "mil duzentos e trinta e quatro reais"},
      {200000000, "dois milhões de reais"_w},
      {100100000, "um milhão e mil reais"_w},
      {120000000, "um milhão e duzentos mil reais"_w},
      {300000000000, "três bilhões de reais"_w},
      {100000000000001, "um trilhão de reais e um centavo"_w},
      {-250, "menos dois reais e cinquenta centavos"},
      {99999999999999999, "novecentos e noventa e nove trilhões novecentos e noventa e nove bilhões novecentos e "
                          "noventa e nove milhões novecentos e noventa e nove mil novecentos e noventa e nove reais "
                          "e noventa e nove centavos"_w},
  };
  for (const auto& [cents, words] : cases) EXPECT_EQ(SpellMoney(cents), words) << cents;
}

TEST(Extenso, WritesIntoTheBufferAndAnswersTheLength) {
  char buffer[16];
  // The answer counts the characters without the closing zero byte.
  EXPECT_EQ(extenso("2", buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "dois reais");
  // A size of 8 leaves room for seven characters and the zero byte, so "um real e cinquenta
  // centavos" stops after "um real"; the answer is the length written, not the length wanted.
  EXPECT_EQ(extenso("1.5", buffer, 8), 7);  // cut to the room there is
  EXPECT_STREQ(buffer, "um real");
  // 1E15 needs sixteen digits of reais, one more than the largest amount spelled above.
  EXPECT_THROW(extenso("1E15", buffer, sizeof buffer), Exception);
  EXPECT_THROW(extenso("NAN", buffer, sizeof buffer), Exception);
}

}  // namespace
}  // namespace kuv
