#include "server/common/expr/constraint_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/text/cp1252.h"
#include "server/common/expr/constraint_set.h"
#include "server/common/expr/function_modules.h"

namespace kuv {
namespace {

// Shows a value with its type so that tables can compare both.
std::string Show(const Variant& v) {
  if (v.IsNull()) return "null";
  if (v.IsEmpty()) return "empty";
  if (v.VarType() == varBoolean) return v.ToBool() ? "true" : "false";
  if (v.IsText()) return "'" + v.ToString() + "'";
  return v.ToString();
}

std::string Eval(TExprParser& parser, std::string_view text) {
  try {
    parser.SetExpression(text);
    return Show(parser.Evaluate());
  } catch (const Exception& e) {
    return "error: " + e.Message();
  }
}

std::string Eval(std::string_view text) {
  TExprParser parser;
  parser.SetVariable("x", 1);
  parser.SetVariable("y", 3);
  parser.SetVariable("s", "abc");
  parser.SetVariable("n", Variant::Null());
  return Eval(parser, text);
}

std::string Error(std::string_view message) { return "error: " + std::string(message); }

TEST(ConstraintParserTest, EvaluationTable) {
  struct Case {
    const char* text;
    std::string result;
  } cases[] = {
      // precedence
      {"1 + 2 * 3", "7"},
      {"2 * 3 + 1", "7"},
      {"1 - 2 * 3 + 4", "-1"},
      {"10 - 4 - 3", "3"},
      {"12 / 2 / 3", "2"},
      {"10 \\ 3", "1"},
      {"1 + 2 = 3", "true"},
      {"2 * (3 + 1)", "8"},
      // x = 1, y = 3: "x = 1 and y = 2" means (x = (1 and y)) = 2
      {"(x = 1) and (y = 2)", "false"},
      {"x = 1 and y = 2", "true"},
      {"x = 1 or y = 3", "false"},
      {"(x = 1) or (y = 2)", "true"},
      {"not (x = 2)", "true"},
      {"not x", "-2"},
      {"X <= 1", "true"},
      {"x<>1", "false"},
      // division by zero and remainder
      {"7 / 0", "null"},
      {"0 / 0", "null"},
      {"7 / 2", "3.5"},
      {"5 \\ 0", Error("Division by zero")},
      // text and number mixing
      {"'a' || 'b'", "'ab'"},
      {"'a' + 'b'", "'ab'"},
      {"1 + '2'", "'12'"},
      {"s + 1.5", "'abc1.5'"},
      {"'2' * 3", "6"},
      {"1 / 3 || ''", "'0.333333333333333'"},
      {"100000 * 100000 * 100000 * 100000 || ''", "'1E20'"},
      {"0.5 + 0.25", "0.75"},
      {"$1F + 0x10", "47"},
      {"-5", "-5"},
      {"(-5)", "-5"},
      {"2 * -5", "-10"},
      {"x-1", "0"},
      // equality rules
      {"1 = true", "true"},
      {"0 = false", "true"},
      {"'T' = true", "true"},
      {"'true' = TRUE", "true"},
      {"'yes' = true", "false"},
      {"0.1 + 0.2 = 0.3", "true"},
      {"0.1 + 0.2 <> 0.3", "false"},
      {"'a' = 'A'", "false"},
      {"1 = '1'", "true"},
      {"n = ''", "true"},
      {"null = n", "true"},
      {"'b' < 'c'", "true"},
      {"2 >= 2", "true"},
      // sets
      {"'b' in ['a', 'b']", "true"},
      {"'B' in ['a', 'b']", "false"},
      {"[] in ['a']", "false"},
      {"['a', 'b'] in ['b', 'c', 'a']", "true"},
      {"['a', 'd'] in ['b', 'c', 'a']", "false"},
      {"1 in [1, 2]", "true"},
      {"x in []", "false"},
      {"1 in 1", Error("Invalid variant operation")},
      // like
      {"'abc' like 'a%'", "true"},
      {"'abc' like 'A%'", "false"},
      {"s like '_b_'", "true"},
      {"'ac' like 'a_c'", "false"},
      {"y * 5 like '%5'", "true"},
      // null without propagation
      {"null + 1", "null"},
      {"n || 'x'", "'x'"},
      // text after a complete expression is not read
      {"1 + 2 x", "3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.result) << c.text;
}

TEST(ConstraintParserTest, ParseErrorsNameTheirToken) {
  struct Case {
    const char* text;
    std::string result;
  } cases[] = {
      {"f(1,)", Error("Esperado valor, variável ou função válidos, encontrado \")\""_w)},
      {"-x", Error("Esperado valor, variável ou função válidos, encontrado \"-\""_w)},
      {"1 +", Error("Esperado valor, variável ou função válidos, encontrado \"\""_w)},
      {"'open", Error("Esperado valor, variável ou função válidos, encontrado \"\""_w)},
      {"(1 + 2 x)", Error("Esperado Fim de Bloco de Expressão mas encontrado \"x\""_w)},
      {"(1 + 2", Error("Esperado Fim de Bloco de Expressão mas encontrado \"(fim da expressão)\""_w)},
      {"x == 1", Error("Operador de comparação inválido =="_w)},
      {"x IN LIKE y", Error("Operador de comparação inválido inlike"_w)},
      {"x | 1", Error("Operador de expressão inválido |"_w)},
      {"x +* 1", Error("Operador de expressão inválido +*"_w)},
      {"x not 1", Error("Operador boleano inválido not"_w)},
      {"f(1 2)", Error("Esperado vírgula ou fim da função, mas encontrado \"2\""_w)},
      {"[1 2]", Error("Esperada \",\"")},
      {"[1, 2", Error("Esperado fim de conjunto \"]\", mas encontrado"_w)},
      {"x in [", Error("Esperado fim de conjunto \"]\", mas encontrado"_w)},
      {"99999999999", Error("'99999999999' is not a valid integer value")},
      {"q + 1", Error("Could not evaluate variable q. It is not declared or avaliable.")},
      {"nope(1)", Error("Could not invoke function")},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.result) << c.text;
}

TEST(ConstraintParserTest, ConstraintParserRejectsTrailingText) {
  TConstraintParser parser;
  EXPECT_EQ(Eval(parser, "1 + 2 x"), Error("Expressão incompleta: 1 + 2 x"_w));
  EXPECT_EQ(parser.Root(), nullptr);
  EXPECT_EQ(Eval(parser, "1 + 2 {note}"), "3");
  EXPECT_EQ(Show(parser.Evaluate()), "3");
}

TEST(ConstraintParserTest, NullPropagation) {
  TExprParser parser;
  parser.NullPropagation = true;
  parser.SetVariable("n", Variant::Null());
  parser.SetVariable("e", Variant());
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {{"n > 1", "false"},    {"n < 1", "false"},      {"e in ['a']", "false"}, {"n like '%'", "false"},
               {"n + 1", "null"},     {"n || 'a'", "null"},    {"1 * e", "null"},       {"n = n", "true"},
               {"n <> 1", "true"},    {"n = ''", "true"}};
  for (const auto& c : cases) EXPECT_EQ(Eval(parser, c.text), c.result) << c.text;
}

TEST(ConstraintParserTest, VariablesComeFromTheTableThenTheEvent) {
  TExprParser parser;
  std::vector<std::string> asked;
  parser.OnGetVariable = [&](TExprParser&, std::string_view name, Variant& value) {
    asked.emplace_back(name);
    value = 10;
  };
  parser.SetVariable("Cliente.Limite", 5);
  EXPECT_EQ(Eval(parser, "cliente.limite + a_1 + b:c + NULL"), "null");
  EXPECT_EQ(asked, (std::vector<std::string>{"a_1", "b:c"}));
  parser.SetVariable("CLIENTE.LIMITE", 7);
  EXPECT_EQ(Eval(parser, "cliente.limite * 2"), "14");
  parser.ClearVariables();
  parser.OnGetVariable = nullptr;
  EXPECT_EQ(Eval(parser, "cliente.limite"),
            Error("Could not evaluate variable cliente.limite. It is not declared or avaliable."));
  parser.SetVariable("cliente.limite", 1);
  EXPECT_EQ(Eval(parser, "cliente.limite"), "1");
}

TEST(ConstraintParserTest, TreeShapeCommentsAndTexts) {
  TExprParser parser;
  parser.SetExpression("sum( a {first}, 2 ) {total} + x {c}");
  TRootBlock& root = *parser.Root();
  ASSERT_EQ(root.Count(), 2);
  auto* sum = dynamic_cast<TExprFunc*>(root.Item(0).Operand.get());
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->Name(), "sum");
  EXPECT_EQ(sum->Text(), " a {first}, 2 ");
  EXPECT_EQ(sum->Count(), 2);
  EXPECT_EQ(sum->BlockAt(0).Item(0).Operand->Comments, std::vector<std::string>{"first"});
  EXPECT_EQ(sum->Comments, std::vector<std::string>{"total"});
  EXPECT_EQ(root.Item(0).OperatorText, "+");
  EXPECT_EQ(root.Item(0).Code, coAdd);
  EXPECT_EQ(root.Item(0).Level, 1);
  EXPECT_EQ(root.Item(1).Code, coNone);
  EXPECT_EQ(root.Item(1).Operand->Comments, std::vector<std::string>{"c"});
  EXPECT_EQ(root.Item(1).Operand->Text(), "x {c}");
  EXPECT_THROW(root.BlockAt(1), Exception);
  EXPECT_THROW(root.Item(2), Exception);

  parser.SetExpression("[1, 'b']");
  IntfPtr<ISet> set = AsSet(parser.Evaluate());
  ASSERT_TRUE(set);
  Variant item;
  set->Item(1, item);
  EXPECT_EQ(item.ToString(), "b");
  EXPECT_THROW(set->Item(2, item), Exception);

  TExprParser fresh;
  EXPECT_TRUE(fresh.Evaluate().IsEmpty());
}

TEST(ConstraintParserTest, DeepNestingFailsWithAClearError) {
  const std::string limit = Error("Expressão aninhada demais (limite de 256 níveis)"_w);
  EXPECT_EQ(Eval(std::string(100000, '(') + "1" + std::string(100000, ')')), limit);
  std::string calls;
  for (int i = 0; i < 5000; ++i) calls += "f(";
  EXPECT_EQ(Eval(calls), limit);
  EXPECT_EQ(Eval(std::string(60, '(') + "1 + 1" + std::string(60, ')')), "2");
}

// A module with an argument-choosing function and a doubling one.
class TTestModule : public TExprFunctionModule {
 public:
  bool Call(TExprParser&, TExprFunc& node, Variant& value) override {
    if (node.Name() == "iif") {
      value = node.BlockAt(ConstraintTruth(node.BlockAt(0).Evaluate()) ? 1 : 2).Evaluate();
      return true;
    }
    if (node.Name() == "twice") {
      value = node.BlockAt(0).Evaluate() * Variant(2);
      return true;
    }
    if (node.Name() == "label") {
      value = "<" + node.BlockAt(0).ValueAsString() + ">";
      return true;
    }
    return false;
  }
  void RegisterFunctions(std::vector<std::string>& names) override {
    names.insert(names.end(), {"iif", "twice", "label"});
  }

 private:
  static bool ConstraintTruth(const Variant& v) { return v.ToBool(); }
};

// Answers "twice" too; registered later, so the first module wins.
class TShadowModule : public TExprFunctionModule {
 public:
  bool Call(TExprParser&, TExprFunc& node, Variant& value) override {
    if (node.Name() != "twice" && node.Name() != "count_args") return false;
    value = node.Count();
    return true;
  }
  void RegisterFunctions(std::vector<std::string>& names) override { names.push_back("count_args"); }
};

void RegisterTestModules() {
  static const bool registered = [] {
    ExprFunctionModules().RegisterModule(std::make_unique<TTestModule>());
    ExprFunctionModules().RegisterModule(std::make_unique<TShadowModule>());
    return true;
  }();
  (void)registered;
}

TEST(ConstraintParserTest, FunctionModules) {
  RegisterTestModules();
  const auto names = ExprFunctionModules().FunctionNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "count_args"), names.end());
  struct Case {
    const char* text;
    std::string result;
  } cases[] = {
      {"iif(x = 1, 'yes', undeclared)", "'yes'"},  // only the chosen argument is evaluated
      {"iif(x = 2, 'yes', undeclared)", Error("Could not evaluate variable undeclared. It is not declared or avaliable.")},
      {"twice(twice(x) + 1) * 2", "12"},
      {"count_args(1, 2, 3) + count_args()", "3"},
      {"label(n) || label(1.5)", "'<><1.5>'"},
      {"TWICE(1)", Error("Could not invoke function")},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.result) << c.text;

  TExprParser parser;
  parser.OnCallFunction = [](TExprParser&, TExprFunc& node, Variant& value) {
    value = node.Name() + "!";
    return node.Name() == "own";
  };
  EXPECT_EQ(Eval(parser, "own()"), "'own!'");
  EXPECT_EQ(Eval(parser, "other()"), Error("Could not invoke function"));
}

}  // namespace
}  // namespace kuv
