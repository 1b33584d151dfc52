// The expression function pos of method frames. Its own program: the
// expression parser's header does not mix with the document host's.
#include "client/framecontrols/base_function_module.h"

#include <gtest/gtest.h>

#include "server/common/expr/constraint_parser.h"

namespace kuv {
namespace {

TEST(BaseFunctionModuleTest, PosAnswersTheOneBasedPositionOrZero) {
  RegisterBaseFunctionModule();
  RegisterBaseFunctionModule();  // once only
  struct Case {
    const char* Expression;
    std::string Result;
  } cases[] = {
      {"pos('b', 'abc')", "2"},        {"pos('abc', 'abc')", "1"},     {"pos('x', 'abc')", "0"},
      {"pos('', 'abc')", "0"},         {"pos('', '')", "0"},           {"pos('c', 'abcabc')", "3"},
      {"pos('B', 'abc')", "0"},        {"pos(2, 123)", "2"},           {"pos('abcd', 'abc')", "0"},
      {"pos('b', 'abc') + 1", "3"},
  };
  TExprParser parser;
  for (const Case& c : cases) {
    parser.SetExpression(c.Expression);
    Variant value = parser.Evaluate();
    EXPECT_EQ(value.ToString(), c.Result) << c.Expression;
  }
  parser.SetExpression("pos('b', 'abc')");
  EXPECT_EQ(parser.Evaluate().VarType(), varInteger);
  std::vector<std::string> names = ExprFunctionModules().FunctionNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "pos"), 1);
}

}  // namespace
}  // namespace kuv
