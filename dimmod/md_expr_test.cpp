/*
 * Pins down the grammar, printed forms and error messages of the two expression parsers,
 * TExprParser for general expressions and TCondParser for conditions. Cases parse a short text,
 * then walk the tree from Root() and check operand classes, operator codes, flags and text. The
 * error helpers turn an exception into its message, so that failures can sit in tables beside
 * their inputs. Several cases parse again with the same parser, which replaces the tree, so node
 * pointers are fetched anew after each Parse. Expected messages with accented letters go through
 * _w, and plain ASCII ones are compared as they are.
 */
#include <gtest/gtest.h>

#include <string>

#include "dimmod/md_expr_blocks.h"
#include "dimmod/md_expr_operands.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_set.h"
#include "dimmod/mdq_blocks.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/constraint_set.h"
#include "server/common/expr/nesting_guard.h"

namespace kuv::MDExpr {
namespace {

// Besides returning the message, checks that a failed Parse leaves no tree: Root() must be null,
// even if an earlier Parse with the same parser had succeeded. A text that parses gives "(no
// error)", which matches none of the expected messages.
std::string ErrorOf(TCustomExprParser& parser, std::string_view text) {
  try {
    parser.Parse(text);
  } catch (const Exception& e) {
    EXPECT_EQ(parser.Root(), nullptr) << text;
    return e.Message();
  }
  return "(no error)";
}

// A new parser for each text keeps one failure from influencing the next.
std::string ExprError(std::string_view text) {
  TExprParser parser;
  return ErrorOf(parser, text);
}

std::string CondError(std::string_view text) {
  TCondParser parser;
  return ErrorOf(parser, text);
}

// OperatorText() raises when the comparison has lost its operator, so the call is made only for
// its exception and the result is dropped.
std::string ErrorOfOperator(const TCompExpr& comp) {
  try {
    comp.OperatorText();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

// The first operand under a chain of blocks.
const TExprNode* FirstLeaf(const TExprNode* node) {
  while (node && node->Count() > 0 && !dynamic_cast<const TExprFunc*>(node)) node = node->GetNode(0);
  // The walk stops at a null, at a node without children, or at a call. A call is returned whole
  // because its children are arguments, not a wrapped operand.
  return node;
}

// The cast is to a reference, so a node that is not a block throws std::bad_cast here instead of
// giving a null to check.
const TExprItem& ItemOf(const TExprNode* block, int index) {
  return dynamic_cast<const TExprBlock&>(*block).GetItem(index);
}

// The two parsers differ on empty text: the general one gives a root without operands, while the
// condition parser still builds one comparison whose left side is empty. Code that reads a
// condition root can meet that comparison.
TEST(MDExprTest, EmptyTexts) {
  TExprParser expr;
  expr.Parse("");
  EXPECT_EQ(expr.Root()->Count(), 0);
  TCondParser cond;
  cond.Parse("");
  ASSERT_EQ(cond.Root()->Count(), 1);
  auto* comp = dynamic_cast<TCompExpr*>(cond.Root()->GetNode(0));
  ASSERT_NE(comp, nullptr);
  ASSERT_EQ(comp->Count(), 1);
  EXPECT_EQ(comp->Left()->Count(), 0);
}

// Each text has exactly two operands, and the operator is stored on the item to its right, hence
// GetItem(1). The table shows that "< =" is joined into "<=", that words are matched in either
// case and given in lower case, and that one code can have several spellings: "mod" and "\" both
// give opModulus.
TEST(MDExprTest, OperatorsAreJoinedAndCoded) {
  struct Case {
    const char* text;
    uint8_t code;
    const char* op;
  } cases[] = {{"a <= b", opLessEqual, "<="}, {"a < = b", opLessEqual, "<="}, {"a <> b", opNotEqual, "<>"},
               {"a >= b", opGreaterEqual, ">="}, {"a || b", opAdd, "||"},    {"a mod b", opModulus, "mod"},
               {"a \\ b", opModulus, "\\"},   {"a is not null", opIsNot, "is not"}, {"a OR b", opOr, "or"},
               {"a IN b", opIn, "in"}};
  for (const auto& c : cases) {
    TExprParser parser;
    parser.Parse(c.text);
    ASSERT_EQ(parser.Root()->Count(), 2) << c.text;
    EXPECT_EQ(parser.Root()->GetItem(1).OperatorCode, c.code) << c.text;
    EXPECT_EQ(parser.Root()->GetItem(1).OperatorText, c.op) << c.text;
    // Precedence is held in the item but must agree with what PrecedenceOf gives for its code.
    EXPECT_EQ(parser.Root()->GetItem(1).Precedence, PrecedenceOf(c.code)) << c.text;
  }
  // The two words "is not" must also come out as one operator when they split a comparison into
  // its sides.
  TCondParser cond;
  cond.Parse("a is not null");
  auto* comp = dynamic_cast<TCompExpr*>(cond.Root()->GetNode(0));
  EXPECT_EQ(comp->GetItem(1).OperatorCode, opIsNot);
  EXPECT_EQ(comp->OperatorText(), "is not");
}

// The flag in each row chooses the parser, since the same text may be valid in one and not in the
// other: "a not in (1, 2)" fails as a general expression but is accepted as a condition. Messages
// quote the token as written, so "MOD" keeps its capitals, and the end of the text is shown as
// "(fim da expressão)".
TEST(MDExprTest, ParseErrorsNameTheirToken) {
  struct Case {
    bool condition;
    const char* text;
    std::string_view message;
  } cases[] = {
      {false, "a == b", "Operador de comparação inválido =="_w},
      {false, "a MOD b", "Operador de expressão inválido MOD"_w},
      {false, "a * -b", "Operador de expressão inválido *-"_w},
      {false, "a not in (1, 2)", "Operador boleano inválido not"_w},
      {false, "x in (1, 1)", "Duplicated item: 1"},
      {false, "[]", "Operador inválido:]"_w},
      {false, "[a,]", "Operador inválido:]"_w},
      {false, "a b", "Operador inválido:b"_w},
      {false, "(a + b", "Esperado Fim de Bloco de Expressão mas encontrado \"(fim da expressão)\""_w},
      {false, "(a + b, c)", "Esperado Fim de Bloco de Expressão mas encontrado \",\""_w},
      {false, "a +", "Esperada expressão mas encontrado final de bloco"_w},
      {false, "f(a +)", "Esperada expressão mas encontrado final de bloco"_w},
      {false, "x in (1 2)", "Esperada \",\""},
      {false, "x in (1", "Esperada \",\""},
      {false, "collection(a b)", "Esperado separador de parâmetros ou fim da função, mas encontrado \"b\""_w},
      {false, "99999999999", "'99999999999' is not a valid integer value"},
      {false, "a // note", "Operador inválido:// note"_w},
      {true, "(x = 1) y", "Esperado operador boleano, final ou separador de parâmetros mas encontrado \"y\""_w},
      {true, "x = 1 not y = 2", "Operador boleano inválido not"_w},
      {true, "(x = 1", "Esperado Fim de Bloco de Expressão mas encontrado \"(fim da expressão)\""_w},
      {true, "x = 1 +", "Esperada expressão mas encontrado final de bloco"_w},
  };
  for (const auto& c : cases) EXPECT_EQ(c.condition ? CondError(c.text) : ExprError(c.text), c.message) << c.text;
}

// In a condition "not in" becomes a single operator, and the list on its right becomes one
// constant of kind ckSet, not a block of operands.
TEST(MDExprTest, NotInAndSetsInConditions) {
  TCondParser parser;
  parser.Parse("a not in (1, 2)");
  auto* comp = dynamic_cast<TCompExpr*>(parser.Root()->GetNode(0));
  ASSERT_NE(comp, nullptr);
  EXPECT_EQ(comp->GetItem(1).OperatorCode, opNotIn);
  EXPECT_EQ(comp->OperatorText(), "not in");
  auto* set = dynamic_cast<const TExprConst*>(FirstLeaf(comp->Right()));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Kind(), ckSet);
  auto items = AsMDSet(set->GetValue());
  ASSERT_TRUE(items);
  EXPECT_EQ(items->Count(), 2);
  // Members are held as text, so the number 2 is found as "2".
  EXPECT_TRUE(items->Contains("2"));
  EXPECT_FALSE(items->QuotedItems());

  parser.Parse("x in ('a', 1)");
  comp = dynamic_cast<TCompExpr*>(parser.Root()->GetNode(0));
  set = dynamic_cast<const TExprConst*>(FirstLeaf(comp->Right()));
  items = AsMDSet(set->GetValue());
  // One quoted member marks the whole set as quoted. That is why the 1 in ('a', 1) prints as '1',
  // whereas a set of numbers alone stays unquoted.
  EXPECT_TRUE(items->QuotedItems());
  EXPECT_TRUE(items->Contains("a"));
  // Membership is case-sensitive.
  EXPECT_FALSE(items->Contains("A"));
  EXPECT_EQ(set->ToText(), "['a','1']");
  // The constraint language's set shares the identifier but is another interface.
  EXPECT_FALSE(kuv::AsSet(set->GetValue()));
  // The same separation in the other direction: a set of the constraint language must not be taken
  // for an MDSet.
  EXPECT_FALSE(AsMDSet(Variant(IntfPtr<kuv::ISet>(new kuv::TSetImpl({Variant("a")})))));
  EXPECT_EQ(parser.Root()->ToText(), "(x in ['a','1'])");
}

// The "and" of a between belongs to the comparison, which then has three items: the operand, the
// lower bound under opBetween and the upper bound under opAnd. A prompt supplies both bounds
// itself, so an "and" after it joins the next comparison.
TEST(MDExprTest, BetweenTakesTwoBoundsUnlessAPromptGivesBoth) {
  TExprParser expr;
  expr.Parse("x between 1 and 5");
  ASSERT_EQ(expr.Root()->Count(), 3);
  EXPECT_EQ(expr.Root()->GetItem(1).OperatorCode, opBetween);
  EXPECT_EQ(expr.Root()->GetItem(2).OperatorCode, opAnd);

  TCondParser cond;
  cond.Parse("x between 1 and 5");
  ASSERT_EQ(cond.Root()->Count(), 1);
  const TExprNode* comp = cond.Root()->GetNode(0);
  ASSERT_EQ(comp->Count(), 3);
  // The first item has no operator before it, which opNone records.
  EXPECT_EQ(ItemOf(comp, 0).OperatorCode, opNone);
  EXPECT_EQ(ItemOf(comp, 1).OperatorCode, opBetween);
  EXPECT_EQ(ItemOf(comp, 2).OperatorCode, opAnd);

  cond.Parse("x between prompt('p') and y = 1");
  // The prompt ends the comparison after two items, so "y = 1" becomes a second operand of the
  // root, not an upper bound.
  ASSERT_EQ(cond.Root()->Count(), 2);
  EXPECT_EQ(cond.Root()->GetNode(0)->Count(), 2);
  EXPECT_EQ(cond.Root()->GetItem(1).OperatorText, "and");
  EXPECT_EQ(cond.Root()->ToText(), "(x between prompt('p')) and (y = 1)");
}

// The operator "exists" stands before its operand, so it is stored on item 0, unlike the binary
// operators on item 1. The comparison still has two sides, so that readers of Right() get an empty
// block instead of null.
TEST(MDExprTest, ExistsComparisonHasAnEmptyRightSide) {
  TCondParser cond;
  cond.Parse("exists A.x");
  auto* comp = dynamic_cast<TCompExpr*>(cond.Root()->GetNode(0));
  ASSERT_NE(comp, nullptr);
  ASSERT_EQ(comp->Count(), 2);
  EXPECT_EQ(comp->OperatorText(), "exists");
  EXPECT_EQ(comp->GetItem(0).OperatorCode, opExists);
  EXPECT_TRUE(comp->GetItem(0).Exists);
  EXPECT_EQ(comp->Left()->GetNode(0)->GetName(), "A.x");
  EXPECT_EQ(comp->Right()->Count(), 0);
  // The empty side must be linked to its parent like a parsed one.
  EXPECT_EQ(comp->Right()->Parent(), comp);

  cond.Parse("x = 1");
  comp = dynamic_cast<TCompExpr*>(cond.Root()->GetNode(0));
  // With the right side gone no item carries an operator. The message still quotes "x = 1", the
  // text as it was parsed.
  comp->Delete(1);
  EXPECT_EQ(ErrorOfOperator(*comp), "Operador não definido para a expressão x = 1"_w);
}

// Not and Exists are flags on the item they precede and leave the joining operator alone, so "a
// and not b" has two operands with Not on the second.
TEST(MDExprTest, NotFlagsAndSignedNumbers) {
  TExprParser parser;
  parser.Parse("not a and b");
  EXPECT_TRUE(parser.Root()->GetItem(0).Not);
  EXPECT_FALSE(parser.Root()->GetItem(1).Not);
  parser.Parse("a and not b");
  EXPECT_FALSE(parser.Root()->GetItem(0).Not);
  EXPECT_TRUE(parser.Root()->GetItem(1).Not);
  EXPECT_EQ(parser.Root()->ToText(), "a and not b");
  parser.Parse("a or not exists b");
  EXPECT_TRUE(parser.Root()->GetItem(1).Not);
  EXPECT_TRUE(parser.Root()->GetItem(1).Exists);
  EXPECT_EQ(parser.Root()->ToText(), "a or not exists b");
  // A minus before a number right after an operator belongs to the constant, giving two operands
  // and the value -5. In "a-1" the minus follows an operand and is a subtraction, even without
  // blanks.
  parser.Parse("a * -5");
  ASSERT_EQ(parser.Root()->Count(), 2);
  EXPECT_EQ(parser.Root()->GetNode(1)->GetValue().ToInt(), -5);
  parser.Parse("a-1");
  ASSERT_EQ(parser.Root()->Count(), 2);
  EXPECT_EQ(parser.Root()->GetItem(1).OperatorCode, opSubtract);
}

// Empty parentheses mean no arguments, but a comma always separates two: "f(a,)" has a second
// argument whose block is empty.
TEST(MDExprTest, FunctionArguments) {
  TExprParser parser;
  parser.Parse("f()");
  auto* f = dynamic_cast<TExprFunc*>(parser.Root()->GetNode(0));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetName(), "f");
  EXPECT_EQ(f->Count(), 0);
  parser.Parse("f(a,)");
  f = dynamic_cast<TExprFunc*>(parser.Root()->GetNode(0));
  ASSERT_EQ(f->Count(), 2);
  EXPECT_EQ(f->ArgBlock(1).Count(), 0);
  parser.Parse("f( a + b , 'x' )");
  f = dynamic_cast<TExprFunc*>(parser.Root()->GetNode(0));
  // ArgumentText() keeps the inner spacing as written and drops the outer blanks. ToText()
  // rebuilds the call, putting parentheses around an argument with several operands.
  EXPECT_EQ(f->ArgumentText(), "a + b , 'x'");
  EXPECT_EQ(f->ToText(), "f((a + b),'x')");
  // Arguments count from 0, so index 2 is past the end of a two-argument call and raises.
  EXPECT_THROW(f->ArgBlock(2), Exception);
}

// ToText() normalises spacing, keyword case and parentheses but keeps comments in braces after
// their operand. Numbers are not all treated alike: "$1F" stays as written while "0x1F" prints as
// its value, 31. Each comparison gets its own parentheses, so "x = 1 and y = 2" prints with two
// pairs.
TEST(MDExprTest, ToTextForms) {
  struct Case {
    bool condition;
    const char* text;
    const char* printed;
  } cases[] = {
      {false, "2.0", "2.0"},
      {false, "0.25", "0.25"},
      // A printed text reads back as the same constant.
      {false, "\"it's\"", "\"it's\""},
      {false, "'say \"hi\"'", "'say \"hi\"'"},
      {false, "x{level}", "x{level}"},
      {false, "TRUE or -1", "true or -1"},
      {false, "null", "null"},
      {false, "$1F", "$1F"},
      {false, "0x1F + 1", "31 + 1"},
      {false, "a + (b * c){c1}", "a + ((b * c){c1})"},
      {false, "sum(x){agg} / 2", "sum(x){agg} / 2"},
      {false, "['b','a']", "['b','a']"},
      {true, "x = 1 and y = 2", "(x = 1) and (y = 2)"},
      {true, "(x = 1 or y = 2) and not z > 3", "((x = 1) or (y = 2)) and ( not z > 3)"},
  };
  for (const auto& c : cases) {
    TExprParser expr;
    TCondParser cond;
    // The cast gives both branches the common base type, so the reference binds to one of the two
    // parsers without a copy.
    TCustomExprParser& parser = c.condition ? static_cast<TCustomExprParser&>(cond) : expr;
    parser.Parse(c.text);
    EXPECT_EQ(parser.Root()->ToText(), c.printed) << c.text;
  }
}

// A comment in braces is kept in the Tokens of the operand before it, without the braces. It still
// counts as part of that operand's source text, while blanks at either end of the text do not.
TEST(MDExprTest, CommentsAndSourceTexts) {
  TExprParser parser;
  parser.Parse("  x {level} + 1  ");
  const TExprNode* x = parser.Root()->GetNode(0);
  EXPECT_EQ(x->Tokens, std::vector<std::string>{"level"});
  EXPECT_EQ(x->SourceText(), "x {level}");
  EXPECT_EQ(parser.Root()->SourceText(), "x {level} + 1");
  parser.Parse("a )");  // tokens after a complete expression are not examined
  EXPECT_EQ(parser.Root()->Count(), 1);
}

// Each literal gets a kind and a typed value, while a variable has no value to read: GetValue() on
// it raises.
TEST(MDExprTest, ConstantsAndTheirValues) {
  TExprParser parser;
  parser.Parse("'t' + 1.5 + 7 + true + null");
  const TExprBlock* root = parser.Root();
  EXPECT_EQ(dynamic_cast<const TExprConst*>(root->GetNode(0))->Kind(), ckText);
  EXPECT_EQ(root->GetNode(1)->GetValue().ToDouble(), 1.5);
  EXPECT_EQ(root->GetNode(2)->GetValue().VarType(), varInteger);
  EXPECT_TRUE(root->GetNode(3)->GetValue().ToBool());
  EXPECT_TRUE(root->GetNode(4)->GetValue().IsNull());
  parser.Parse("x");
  try {
    parser.Root()->GetNode(0)->GetValue();
    // Without this line, a GetValue() that returned normally would let the case pass unnoticed.
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Can´t read node´s value"_w);
  }
  // For a boolean, "-1" counts as true and an unknown word such as "yes" is false, not an error.
  EXPECT_EQ(LiteralToValue("-1", ckBoolean).ToBool(), true);
  EXPECT_EQ(LiteralToValue("yes", ckBoolean).ToBool(), false);
  EXPECT_THROW(LiteralToValue("x", 4), Exception);
}

// Arguments of "collection" are parsed as member blocks, which understand "a as x" and keep the
// alias apart from the member's own text.
TEST(MDExprTest, CollectionArgumentsAreMembersInGeneralExpressions) {
  TExprParser parser;
  parser.Parse("collection(a as x, b)");
  auto* f = dynamic_cast<TExprFunc*>(parser.Root()->GetNode(0));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Count(), 2);
  auto* member = dynamic_cast<TMDQMemberBlock*>(f->GetNode(0));
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->Alias(), "x");
  EXPECT_EQ(member->MemberText(), "a");
}

// The event comes after an operand is complete, so arguments are seen before their call: "a" and
// "2", then "f(a, 2)", then "b". An exception from the handler leaves Parse and, as ErrorOf
// checks, no tree remains.
TEST(MDExprTest, NodeEventSeesEveryOperandAndMayAbort) {
  TExprParser parser;
  std::vector<std::string> seen;
  parser.OnNode = [&](TCustomExprParser&, TExprNode& node) { seen.push_back(node.SourceText()); };
  parser.Parse("f(a, 2) + b");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "2", "f(a, 2)", "b"}));
  parser.OnNode = [](TCustomExprParser&, TExprNode& node) {
    if (node.GetName() == "bad") throw Exception("bad name");
  };
  EXPECT_EQ(ErrorOf(parser, "a + f(bad)"), "bad name");
}

// Delete(1) takes out b and leaves a and c. The variable made from the old node does not take over
// its name, so a caller that replaces nodes must set one.
TEST(MDExprTest, BlockEditing) {
  TExprParser parser;
  parser.Parse("a + b + c");
  TExprBlock& root = *parser.Root();
  root.Delete(1);
  root.SetNode(0, TExprNode::CreateFrom<TExprVar>(*root.GetNode(0)));
  EXPECT_EQ(root.Count(), 2);
  EXPECT_EQ(root.GetNode(0)->GetName(), "");
  root.Clear();
  EXPECT_EQ(root.Count(), 0);
  // On an empty block GetItem raises, but GetNode answers null.
  EXPECT_THROW(root.GetItem(0), Exception);
  EXPECT_EQ(root.GetNode(0), nullptr);
}

// Nesting is limited to 256 levels, so that a hostile or broken text ends in a message instead of
// exhausting the stack. Parentheses, the right side of a comparison and nested calls all count
// towards it.
TEST(MDExprTest, DeepNestingFailsWithAClearError) {
  const std::string message = ExprError(std::string(100000, '(') + "x" + std::string(100000, ')'));
  EXPECT_EQ(message, "Expressão aninhada demais (limite de 256 níveis)"_w);
  // Well under the limit, redundant parentheses collapse and leave the plain comparison.
  const int depth = 60;
  TCondParser parser;
  parser.Parse(std::string(depth, '(') + "x = 1" + std::string(depth, ')'));
  EXPECT_EQ(parser.Root()->ToText(), "(x = 1)");
  // The parentheses are never closed, yet the limit is what gets reported, because it is reached
  // on the way down.
  EXPECT_EQ(CondError("x = " + std::string(300, '(') + "1"), "Expressão aninhada demais (limite de 256 níveis)"_w);
  std::string calls;
  for (int i = 0; i < 1000; ++i) calls += "f(";
  EXPECT_EQ(ExprError(calls), "Expressão aninhada demais (limite de 256 níveis)"_w);
}

// The compiler skips parsing the texts IsDottedPath accepts: each must parse
// to exactly one variable named by the whole text.
TEST(MDExprTest, DottedPathsAreSingleVariables) {
  // Words such as "end" and "not" must not act as keywords when they are part of a path.
  for (const char* path : {"Cliente.Nome", "a.b.c", "_x.y1", "Venda.Valor2", "x.end", "not.x"}) {
    EXPECT_TRUE(IsDottedPath(path)) << path;
    TExprParser parser;
    parser.Parse(path);
    ASSERT_EQ(parser.Root()->Count(), 1) << path;
    const auto* variable = dynamic_cast<const TExprVar*>(parser.Root()->GetNode(0));
    ASSERT_NE(variable, nullptr) << path;
    EXPECT_EQ(variable->GetName(), path);
  }
  // None of these may take the shortcut: a name without a dot, a number, empty or invalid parts,
  // blanks, calls and quoted text.
  for (const char* other : {"Cliente", "1.5", "a..b", "a.", ".a", "a.b c", "a.b(1)", "'a.b'", "a.$b", "a.1b", "a.b "})
    EXPECT_FALSE(IsDottedPath(other)) << other;
}

}  // namespace
}  // namespace kuv::MDExpr
