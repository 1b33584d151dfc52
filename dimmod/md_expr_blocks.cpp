#include "dimmod/md_expr_blocks.h"

#include "dimmod/md_errors.h"
#include "dimmod/md_expr_operands.h"
#include "dimmod/md_expr_parser.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDExpr {

namespace {

struct TOperator {
  std::string Text;
  uint8_t Code = opNone;
};

TOperator ExpressionOperator(const std::string& joined) {
  if (joined == "+" || joined == "||") return {joined, opAdd};
  if (joined == "-") return {joined, opSubtract};
  if (joined == "/") return {joined, opDivide};
  if (joined == "\\" || joined == "mod") return {joined, opModulus};
  if (joined == "*") return {joined, opMultiply};
  RaiseWith("Operador de expressão inválido "_w, joined);
}

// The joined (lower-cased, blank-free) comparison text.
TOperator ComparisonOperator(const std::string& joined) {
  static const struct {
    std::string_view Joined;
    std::string_view Text;
    uint8_t Code;
  } kTable[] = {{"=", "=", opEqual},        {"<", "<", opLess},          {">", ">", opGreater},
                {">=", ">=", opGreaterEqual}, {"<=", "<=", opLessEqual},   {"<>", "<>", opNotEqual},
                {"in", "in", opIn},          {"notin", "not in", opNotIn}, {"is", "is", opIs},
                {"isnot", "is not", opIsNot}, {"between", "between", opBetween}};
  for (const auto& entry : kTable)
    if (entry.Joined == joined) return {std::string(entry.Text), entry.Code};
  RaiseWith("Operador de comparação inválido "_w, joined);
}

TOperator BooleanOperator(const std::string& word) {
  if (word == "and") return {word, opAnd};
  if (word == "or") return {word, opOr};
  RaiseWith("Operador boleano inválido "_w, word);
}

// Consecutive tokens of one class joined; comparison words lower-cased.
std::string JoinClass(TCustomExprParser& p, int cls) {
  std::string joined;
  while (p.Is(cls)) joined += cls == ecComparison ? LowerCaseAscii(p.TakeText()) : p.TakeText();
  return joined;
}

// "not" and then "exists" in front of an operand.
void ReadPrefixes(TCustomExprParser& p, bool& not_flag, bool& exists_flag) {
  if (p.Is(ecBoolean) && p.CurrentLower() == "not") {
    not_flag = true;
    p.Next();
  }
  if (p.Is(ecBoolean) && p.CurrentLower() == "exists") {
    exists_flag = true;
    p.Next();
  }
}

std::unique_ptr<TExprNode> ReadOperand(TCustomExprParser& p, TExprBlock* block) {
  std::unique_ptr<TExprNode> node;
  if (p.Is(ecValue)) {
    node = TExprNode::Create<TExprConst>(p, block);
  } else if (!p.Is(ecIdentifier)) {
    RaiseWith("Esperado valor, variável ou função válidos, encontrado "_w, p.QuotedToken());
  } else if (p.PeekText(1) == "(") {
    node = TExprNode::Create<TExprFunc>(p, block);
  } else {
    node = TExprNode::Create<TExprVar>(p, block);
  }
  p.FireEvent(*node);
  return node;
}

}  // namespace

std::unique_ptr<TExprBlock> TGeneralExprBlock::CreateOfSameClass(TExprBlock* parent) const {
  return Create<TGeneralExprBlock>(*Parser(), parent);
}

// Cycles of an optional operand and the operator after it; the operator of
// one cycle goes into the item of the next cycle's operand.
void TGeneralExprBlock::Parse() {
  TCustomExprParser& p = *Parser();
  TOperator previous;
  bool not_flag = false;
  bool exists_flag = false;
  for (;;) {
    ReadPrefixes(p, not_flag, exists_flag);
    std::unique_ptr<TExprNode> operand;
    if (p.Matches(ClassBit(ecIdentifier) | ClassBit(ecValue))) {
      operand = ReadOperand(p, this);
    } else if (p.Is(ecBlockStart)) {
      p.Next();
      auto group = p.CreateBlock(this);
      p.Expect(ClassBit(ecBlockEnd));
      p.Next();
      while (p.Is(ecComment)) group->Tokens.push_back(p.TakeText());
      operand = std::move(group);
    }
    // Prefixes read after this cycle's operator belong to the next operand.
    const bool operand_not = not_flag;
    const bool operand_exists = exists_flag;
    if (operand) not_flag = exists_flag = false;
    TOperator current;
    const auto open = [&](int cls) { return p.Is(cls) && !(TerminatorMask & ClassBit(cls)); };
    if (open(ecExprOperator)) {
      current = ExpressionOperator(JoinClass(p, ecExprOperator));
    } else if (open(ecBoolean)) {
      current = BooleanOperator(LowerCaseAscii(p.TakeText()));
      ReadPrefixes(p, not_flag, exists_flag);
    } else if (open(ecComparison)) {
      current = ComparisonOperator(JoinClass(p, ecComparison));
    } else if (p.Matches(ClassBit(ecBlockEnd) | ClassBit(ecEnd) | ClassBit(ecComma))) {
      if (!previous.Text.empty() && !operand) throw Exception(std::string("Esperada expressão mas encontrado final de bloco"_w));
    } else if (!p.Matches(TerminatorMask)) {
      RaiseWith("Operador inválido:"_w, p.CurrentText());
    }
    if (operand) AddItem(std::move(operand), previous.Text, previous.Code, operand_not, operand_exists);
    if (current.Text.empty()) return;
    previous = std::move(current);
  }
}

std::unique_ptr<TExprBlock> TMathExpr::CreateOfSameClass(TExprBlock* parent) const {
  return Create<TMathExpr>(*Parser(), parent);
}

void TMathExpr::Parse() {
  TerminatorMask = ClassBit(ecBoolean) | ClassBit(ecComparison);
  TGeneralExprBlock::Parse();
}

std::string TCompExpr::OperatorText() const {
  if (Count() < 2) RaiseWith("Operador não definido para a expressão "_w, SourceText());
  return GetItem(1).OperatorText;
}

void TCompExpr::Parse() {
  TCustomExprParser& p = *Parser();
  const bool negated = p.Is(ecBoolean) && p.CurrentLower() == "not" && LowerCaseAscii(p.PeekText(1)) == "exists";
  if (negated) p.Next();
  const bool exists = p.Is(ecBoolean) && p.CurrentLower() == "exists";
  if (exists) p.Next();
  auto left = Create<TMathExpr>(p, this);
  if (exists) {
    const std::string op = negated ? "not exists" : "exists";
    auto empty = CreateFrom<TMathExpr>(*left);
    AddItem(std::move(left), op, opExists, false, true);
    AddItem(std::move(empty), op, opExists, false, false);
    return;
  }
  AddItem(std::move(left), {}, opNone, false, false);
  if (!p.Is(ecComparison)) return;
  TOperator op = ComparisonOperator(JoinClass(p, ecComparison));
  auto right = Create<TMathExpr>(p, this);
  const TExprNode* first = right->GetNode(0);
  const bool prompt_bounds = dynamic_cast<const TExprFunc*>(first) && SameTextAscii(first->GetName(), "prompt");
  AddItem(std::move(right), op.Text, op.Code, false, false);
  if (op.Code != opBetween || p.CurrentLower() != "and" || prompt_bounds) return;
  p.Next();
  AddItem(Create<TMathExpr>(p, this), "and", opAnd, false, false);
}

void TCondExpr::Parse() {
  TCustomExprParser& p = *Parser();
  TOperator pending;
  for (;;) {
    if (p.Is(ecBlockStart)) {
      p.Next();
      auto sub = Create<TCondExpr>(p, this);
      AddItem(std::move(sub), pending.Text, pending.Code, false, false);
      p.Expect(ClassBit(ecBlockEnd));
      p.Next();
      while (p.Is(ecComment)) Tokens.push_back(p.TakeText());
    } else {
      AddItem(Create<TCompExpr>(p, this), pending.Text, pending.Code, false, false);
    }
    if (!p.Is(ecBoolean)) break;
    pending = BooleanOperator(LowerCaseAscii(p.TakeText()));
  }
  if (!p.Matches(ClassBit(ecBlockEnd) | ClassBit(ecEnd) | ClassBit(ecComma)))
    RaiseWith("Esperado operador boleano, final ou separador de parâmetros mas encontrado "_w, p.QuotedToken());
}

}  // namespace kuv::MDExpr
