#include "dimmod/md_expr_parser.h"

#include <array>
#include <initializer_list>
#include <string_view>

#include "dimmod/md_expr_blocks.h"
#include "dimmod/md_expr_operands.h"
#include "dimmod/mdq_blocks.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDExpr {

namespace {

constexpr uint16_t Bits(std::initializer_list<int> classes) {
  uint16_t mask = 0;
  for (int c : classes) mask |= ClassBit(c);
  return mask;
}

struct TWordClasses {
  std::string_view Word;
  uint16_t Classes;
};

// The reserved words (never identifiers) and the classes each belongs to.
constexpr std::array<TWordClasses, 19> kReservedWords = {{
    {"not", Bits({ecBoolean, ecComparison})},
    {"or", Bits({ecBoolean})},
    {"and", Bits({ecBoolean})},
    {"begin", Bits({ecBegin})},
    {"end", Bits({ecEndWord})},
    {"true", Bits({ecValue})},
    {"false", Bits({ecValue})},
    {"select", Bits({ecCommand})},
    {"serialize", Bits({ecCommand})},
    {"delete", Bits({ecCommand})},
    {"distinct", 0},
    {"where", Bits({ecCommand})},
    {"with", 0},
    {"is", Bits({ecComparison})},
    {"in", Bits({ecComparison})},
    {"null", Bits({ecValue})},
    {"between", Bits({ecComparison})},
    {"mod", Bits({ecExprOperator})},
    {"exists", Bits({ecBoolean})},
}};

uint16_t OperatorClasses(char c) {
  switch (c) {
    case '(':
      return ClassBit(ecBlockStart);
    case ')':
      return ClassBit(ecBlockEnd);
    case '[':
      return ClassBit(ecValue);
    case '=':
    case '>':
    case '<':
      return ClassBit(ecComparison);
    case ';':
      return ClassBit(ecEndOfLine);
    case '|':
    case '+':
    case '-':
    case '/':
    case '\\':
    case '*':
      return ClassBit(ecExprOperator);
    case ',':
      return ClassBit(ecComma);
    default:
      return 0;
  }
}

// Class names in the order in which Expect lists them.
struct TClassName {
  int Class;
  std::string_view Name;
};
constexpr std::array<TClassName, 12> kClassNames = {{
    {ecIdentifier, "Identificador"},
    {ecBlockStart, "Início de Bloco de Expressão"_w},
    {ecBlockEnd, "Fim de Bloco de Expressão"_w},
    {ecValue, "Valor"},
    {ecBoolean, "Operador Boleano"},
    {ecComparison, "Operador de Comparação"_w},
    {ecExprOperator, "Operador de Expressão"_w},
    {ecEnd, "Fim da Expressão"_w},
    {ecEndOfLine, "Fim de linha"},
    {ecBegin, "Início de bloco"_w},
    {ecEndWord, "Fim de bloco"},
    {ecCommand, "Início de bloco de comando"_w},
}};

}  // namespace

void SetExpressionScannerRules(TCustomScanner& scanner) {
  scanner.SetDelimiters("()=><,;-+\\/*[]|");
  scanner.SetCharSet("_.#$:");
  scanner.IdentifierBreak.clear();
}

TCustomExprParser::TCustomExprParser() = default;

TCustomExprParser::~TCustomExprParser() = default;

void TCustomExprParser::FireEvent(TExprNode& node) {
  if (OnNode) OnNode(*this, node);
}

void TCustomExprParser::Parse(std::string_view text) {
  root_.reset();
  source_.assign(text);
  SetExpressionScannerRules(scanner_);
  scanner_.SetText(source_);
  const TTokenList& tokens = scanner_.Tokens();
  classes_.resize(tokens.Count());
  for (int i = 0; i < tokens.Count(); ++i) classes_[i] = ClassesOf(*tokens.Items(i));
  index_ = 0;
  depth_ = 0;
  root_ = CreateBlock(nullptr);
}

uint16_t TCustomExprParser::ClassesOf(const TToken& token) const {
  switch (token.Kind) {
    case tkInteger:
    case tkReal:
    case tkHex:
    case tkString:
      return ClassBit(ecValue);
    case tkOperator:
      return OperatorClasses(source_[token.Start]);
    case tkBlockComment:
      return ClassBit(ecComment);
    case tkIdentifier: {
      const std::string word = LowerCaseAscii(scanner_.TokenText(token));
      for (const auto& reserved : kReservedWords)
        if (reserved.Word == word) return reserved.Classes;
      return ClassBit(ecIdentifier);
    }
    default:
      return 0;
  }
}

std::string TCustomExprParser::CurrentText() const {
  const TToken* token = CurrentToken();
  return token ? scanner_.TokenText(*token) : std::string();
}

std::string TCustomExprParser::TakeText() {
  std::string text = CurrentText();
  Next();
  return text;
}

std::string TCustomExprParser::PeekText(int offset) const {
  const TToken* token = scanner_.Tokens().Items(index_ + offset);
  return token ? scanner_.TokenText(*token) : std::string();
}

int32_t TCustomExprParser::TokenStart() const {
  const TToken* token = CurrentToken();
  return token ? scanner_.OuterStart(*token) + 1 : static_cast<int32_t>(source_.size()) + 1;
}

int32_t TCustomExprParser::PrevTokenEnd() const {
  const TToken* token = index_ > 0 ? scanner_.Tokens().Items(index_ - 1) : nullptr;
  if (!token || !CurrentToken()) return static_cast<int32_t>(source_.size()) + 1;
  return scanner_.OuterEnd(*token) + 1;
}

std::string_view TCustomExprParser::Slice(int32_t from, int32_t to) const {
  const std::string_view source(source_);
  if (from < 1 || to <= from || static_cast<size_t>(from) > source.size()) return {};
  return source.substr(from - 1, to - from);
}

bool TCustomExprParser::Matches(uint16_t mask) const {
  if (index_ >= static_cast<int32_t>(classes_.size())) return (mask & ClassBit(ecEnd)) != 0;
  return (classes_[index_] & mask) != 0;
}

std::string TCustomExprParser::QuotedToken() const { return "\"" + CurrentText() + "\""; }

void TCustomExprParser::Expect(uint16_t mask) const {
  if (Matches(mask)) return;
  std::string message = "Esperado ";
  bool first = true;
  for (const auto& name : kClassNames) {
    if (!(mask & ClassBit(name.Class))) continue;
    if (!first) message += " ou ";
    message += name.Name;
    first = false;
  }
  message += " mas encontrado \"";
  message += CurrentToken() ? CurrentText() : std::string("(fim da expressão)"_w);
  message += "\"";
  throw Exception(message);
}

std::unique_ptr<TExprBlock> TExprParser::CreateBlock(TExprBlock* parent) {
  auto* function = dynamic_cast<TExprFunc*>(parent);
  if (function && SameTextAscii(function->GetName(), "collection"))
    return TExprNode::Create<TMDQMemberBlock>(*this, parent);
  return TExprNode::Create<TGeneralExprBlock>(*this, parent);
}

std::unique_ptr<TExprBlock> TCondParser::CreateBlock(TExprBlock* parent) {
  return TExprNode::Create<TCondExpr>(*this, parent);
}

bool IsDottedPath(std::string_view text) {
  bool word_start = true;
  bool dotted = false;
  for (char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (c == '.') {
      if (word_start) return false;
      word_start = dotted = true;
    } else if (letter || (!word_start && c >= '0' && c <= '9')) {
      word_start = false;
    } else {
      return false;
    }
  }
  return dotted && !word_start;
}

}  // namespace kuv::MDExpr
