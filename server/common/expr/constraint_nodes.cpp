#include "server/common/expr/constraint_nodes.h"

#include <string_view>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "server/common/expr/constraint_operators.h"
#include "server/common/expr/constraint_parser.h"
#include "server/common/expr/constraint_set.h"
#include "server/common/expr/expr_text.h"
#include "server/common/expr/nesting_guard.h"

namespace kuv {

namespace {

[[noreturn]] void RaiseWith(std::string_view message, std::string_view text) {
  std::string full(message);
  full += text;
  throw Exception(full);
}

struct TOperatorCode {
  std::string_view Text;
  uint8_t Code;
};

constexpr TOperatorCode kExpressionOperators[] = {
    {"+", coAdd}, {"||", coAdd}, {"-", coSubtract}, {"/", coDivide}, {"\\", coRemainder}, {"*", coMultiply}};
constexpr TOperatorCode kComparisonOperators[] = {{"=", coEqual},        {"<", coLess},      {">", coGreater},
                                                  {">=", coGreaterEqual}, {"<=", coLessEqual}, {"<>", coNotEqual},
                                                  {"in", coIn},           {"like", coLike}};

template <size_t N>
bool Lookup(const TOperatorCode (&table)[N], std::string_view text, uint8_t& code) {
  for (const auto& entry : table)
    if (entry.Text == text) {
      code = entry.Code;
      return true;
    }
  return false;
}

// Consecutive tokens of the classes joined into one operator text.
std::string JoinTokens(TExprParser& p, uint16_t classes, bool lower) {
  std::string joined;
  while (p.Is(classes)) {
    std::string text = p.Scanner().TokenText(p.Scanner().Take());
    joined += lower ? LowerCaseAscii(text) : text;
  }
  return joined;
}

// The operator after an operand; coNone when none follows.
void ReadOperator(TExprParser& p, TExprItem& item) {
  if (p.Is(etExprOperator)) {
    item.OperatorText = JoinTokens(p, etExprOperator, false);
    if (!Lookup(kExpressionOperators, item.OperatorText, item.Code))
      RaiseWith("Operador de expressão inválido "_w, item.OperatorText);
  } else if (p.Is(etBoolean)) {
    const std::string word = p.Scanner().TokenText(p.Scanner().Take());
    item.OperatorText = LowerCaseAscii(word);
    if (item.OperatorText == "and")
      item.Code = coAnd;
    else if (item.OperatorText == "or")
      item.Code = coOr;
    else
      RaiseWith("Operador boleano inválido "_w, word);
  } else if (p.Is(etComparison)) {
    item.OperatorText = JoinTokens(p, etComparison, true);
    if (!Lookup(kComparisonOperators, item.OperatorText, item.Code))
      RaiseWith("Operador de comparação inválido "_w, item.OperatorText);
  }
  item.Level = OperatorLevel(item.Code);
}

bool NextIsOperator(TExprParser& p, char c, int ahead = 0) {
  const TToken& t = p.Scanner().Peek(ahead);
  return t.Kind == tkOperator && p.Scanner().TokenText(t) == std::string_view(&c, 1);
}

void TakeComments(TExprParser& p, std::vector<std::string>& comments) {
  while (p.Is(etComment)) comments.push_back(p.Scanner().TokenText(p.Scanner().Take()));
}

std::unique_ptr<TExprNode> ReadOperand(TExprParser& p, TExprNode* owner) {
  if (p.Is(etIdentifier)) {
    if (NextIsOperator(p, '(', 1)) return TExprNode::Create<TExprFunc>(p, owner);
    return TExprNode::Create<TExprVar>(p, owner);
  }
  if (p.Is(etValue)) return TExprNode::Create<TExprConst>(p, owner);
  if (!p.Is(etBlockStart)) RaiseWith("Esperado valor, variável ou função válidos, encontrado "_w, p.QuotedNext());
  p.Scanner().Take();
  auto block = TExprNode::Create<TExprBlock>(p, owner);
  p.Expect(etBlockEnd);
  p.Scanner().Take();
  TakeComments(p, block->Comments);
  return block;
}

}  // namespace

uint8_t OperatorLevel(uint8_t code) {
  switch (code) {
    case coDivide:
    case coRemainder:
    case coMultiply:
    case coAnd:
      return 0;
    case coAdd:
    case coSubtract:
    case coOr:
      return 1;
    case coNone:
      return 255;
    default:
      return 2;
  }
}

void TExprNode::Construct() {
  TNestingGuard guard(parser_.Depth());
  const int32_t start = parser_.NextStart();
  Parse();
  TakeComments(parser_, Comments);
  const std::string_view text(parser_.Expression());
  source_ = std::string(TrimBlanks(text.substr(start, parser_.NextStart() - start)));
}

const TExprItem& TExprBlock::Item(int index) const {
  if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return items_[index];
}

TExprBlock& TExprBlock::BlockAt(int index) const {
  auto* block = dynamic_cast<TExprBlock*>(Item(index).Operand.get());
  if (!block) throw EInvalidCast();
  return *block;
}

// Operands joined by operators until one is followed by none.
void TExprBlock::Parse() {
  TExprParser& p = Parser();
  for (;;) {
    TExprItem item;
    if (p.Is(etBoolean) && LowerCaseAscii(p.Scanner().PeekText()) == "not") {
      item.Negate = true;
      p.Scanner().Take();
    }
    item.Operand = ReadOperand(p, this);
    ReadOperator(p, item);
    const bool last = item.Code == coNone;
    AddItem(std::move(item));
    if (last) return;
  }
}

Variant TExprBlock::Evaluate() {
  int index = 0;
  return items_.empty() ? Variant() : EvaluateFrom(index, 255);
}

Variant TExprBlock::OperandValue(int index) {
  const TExprItem& item = items_[index];
  return item.Negate ? VarNot(item.Operand->Evaluate()) : item.Operand->Evaluate();
}

// Precedence climbing: from item index, apply operators while their level
// is below limit; a tighter operator to the right takes its operand first.
Variant TExprBlock::EvaluateFrom(int& index, int limit) {
  Variant result = OperandValue(index);
  int current = index;
  const int last = Count() - 1;
  while (index < last) {
    const int level = items_[current].Level;
    if (level >= limit) break;
    ++index;
    Variant right = items_[index].Level >= level ? OperandValue(index) : EvaluateFrom(index, level);
    result = ApplyOperator(items_[current].Code, result, right, Parser().NullPropagation);
    current = index;
  }
  return result;
}

void TExprFunc::Parse() {
  TExprParser& p = Parser();
  TSequentialScanner& s = p.Scanner();
  if (!p.Is(etIdentifier)) RaiseWith("Esperado nome da função, mas encontrado "_w, p.QuotedNext());
  SetName(std::string(TrimBlanks(s.TokenText(s.Take()))));
  if (!p.Is(etBlockStart)) RaiseWith("Esperado inicio dos parâmetros da função, mas encontrado "_w, p.QuotedNext());
  const int32_t start = s.OuterEnd(s.Take());
  if (!p.Is(etBlockEnd)) {
    for (;;) {
      TExprItem argument;
      argument.Operand = Create<TExprBlock>(p, this);
      AddItem(std::move(argument));
      if (!p.Is(etComma)) break;
      s.Take();
    }
    if (!p.Is(etBlockEnd)) RaiseWith("Esperado vírgula ou fim da função, mas encontrado "_w, p.QuotedNext());
  }
  argument_text_ = p.Expression().substr(start, p.NextStart() - start);
  s.Take();
}

Variant TExprFunc::Evaluate() { return Parser().CallFunction(*this); }

void TExprVar::Parse() {
  TSequentialScanner& s = Parser().Scanner();
  SetName(std::string(TrimBlanks(s.TokenText(s.Take()))));
}

Variant TExprVar::Evaluate() { return Parser().GetVariable(Name()); }

void TExprConst::Parse() {
  TSequentialScanner& s = Parser().Scanner();
  const TToken token = s.Peek();
  const std::string text = s.TokenText(token);
  switch (token.Kind) {
    case tkHex:
    case tkInteger:
      value_ = Variant(StrToInt(text));
      break;
    case tkReal: {
      std::string local = text;
      for (char& c : local)
        if (c == '.') c = DecimalSeparator();
      value_ = Variant(StrToFloat(local));
      break;
    }
    case tkString:
      value_ = Variant(text);
      break;
    case tkOperator:
      if (text != "[") throw Exception("Esperado Valor");
      value_ = ParseSet();
      return;
    case tkIdentifier:
      if (!SameTextAscii(text, "true") && !SameTextAscii(text, "false")) throw Exception("Esperado Valor");
      value_ = Variant(SameTextAscii(text, "true"));
      break;
    default:
      throw Exception("Esperado Valor");
  }
  s.Take();
}

// [item, item, ...]: each item one token taken as text; [] is the empty set.
Variant TExprConst::ParseSet() {
  TExprParser& p = Parser();
  TSequentialScanner& s = p.Scanner();
  s.Take();
  std::vector<Variant> items;
  const auto expected_end = [&p] {
    RaiseWith("Esperado fim de conjunto \"]\", mas encontrado"_w, p.Scanner().PeekText());
  };
  if (NextIsOperator(p, ']')) {
    s.Take();
  } else {
    for (;;) {
      if (p.Is(etEnd)) expected_end();
      items.emplace_back(s.TokenText(s.Take()));
      if (NextIsOperator(p, ']')) {
        s.Take();
        break;
      }
      if (p.Is(etEnd)) expected_end();
      if (!NextIsOperator(p, ',')) throw Exception("Esperada \",\"");
      s.Take();
    }
  }
  return Variant(IntfPtr<ISet>(new TSetImpl(std::move(items))));
}

}  // namespace kuv
