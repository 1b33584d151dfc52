#include "dimmod/md_expr_operands.h"

#include <vector>

#include "dimmod/md_errors.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_set.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"

namespace kuv::MDExpr {

namespace {

[[noreturn]] void RaiseNoConversion(std::string_view what) {
  RaiseWith("Não é possível converter "_w, std::string(what) + std::string(" para o tipo especificado"_w));
}

std::string ReplaceAll(std::string text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
  return text;
}

std::string RealToText(double value) {
  std::string text = FloatToStr(value);
  const auto separator = text.find(DecimalSeparator());
  if (separator != std::string::npos) text[separator] = '.';
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// A text in the quote it lacks (single unless it holds a single quote and
// no double one), so that the printed text reads back as the same constant.
std::string QuotedText(const std::string& text) {
  const char quote = text.find('\'') != std::string::npos && text.find('"') == std::string::npos ? '"' : '\'';
  return quote + text + quote;
}

std::string SetToText(const Variant& value) {
  IntfPtr<ISet> set = AsMDSet(value);
  std::string out = "[";
  const bool quoted = set->QuotedItems();
  for (int i = 0; i < set->Count(); ++i) {
    if (i > 0) out += ",";
    out += quoted ? QuotedText(set->Item(i)) : set->Item(i);
  }
  return out + "]";
}

}  // namespace

Variant LiteralToValue(std::string_view text, uint8_t kind) {
  switch (kind) {
    case ckText:
      return Variant(text);
    case ckReal:
      return Variant(StrToFloat(ReplaceAll(std::string(text), '.', DecimalSeparator())));
    case ckInteger:
      return Variant(StrToInt(text));
    case ckBoolean:
      return Variant(SameTextAscii(text, "true") || text == "-1");
    case ckDateTime:
      return Variant::FromDate(StrToDateTime(text));
    case ckNull:
      return Variant::Null();
    default:
      RaiseNoConversion(text);
  }
}

void TExprVar::Parse() { SetName(std::string(TrimBlanks(Parser()->TakeText()))); }

uint8_t TExprConst::KindOfCurrent() const {
  const TCustomExprParser& p = *Parser();
  if (LowerCaseAscii(p.PeekText(-2)) == "in") return ckSet;
  const TToken* token = p.CurrentToken();
  switch (token ? token->Kind : tkEnd) {
    case tkInteger:
    case tkHex:
      return ckInteger;
    case tkReal:
      return ckReal;
    case tkString:
      return ckText;
    case tkOperator:
      if (p.CurrentText() == "[") return ckSet;
      break;
    case tkIdentifier: {
      const std::string word = p.CurrentLower();
      if (word == "null") return ckNull;
      if (word == "true" || word == "false") return ckBoolean;
      break;
    }
  }
  throw Exception("Esperado Valor");
}

void TExprConst::Parse() {
  kind_ = KindOfCurrent();
  value_ = kind_ == ckSet ? ParseSet() : LiteralToValue(Parser()->TakeText(), kind_);
}

// Items up to "]" (consumed) or ")" (left to the enclosing group).
Variant TExprConst::ParseSet() {
  TCustomExprParser& p = *Parser();
  const auto at_operator = [&p](const char* text) {
    const TToken* token = p.CurrentToken();
    return token && token->Kind == tkOperator && p.CurrentText() == text;
  };
  std::vector<std::string> items;
  bool quoted = false;
  if (at_operator("[")) p.Next();
  while (!at_operator("]") && !at_operator(")")) {
    const TToken* token = p.CurrentToken();
    if (token && token->Kind == tkString) quoted = true;
    items.push_back(p.TakeText());
    if (at_operator("]")) {
      p.Next();
      break;
    }
    if (at_operator(")")) break;
    if (!at_operator(",")) throw Exception("Esperada \",\"");
    p.Next();
  }
  return Variant(IntfPtr<ISet>(new TSetImpl(std::move(items), quoted)));
}

std::string TExprConst::ToText() const {
  switch (kind_) {
    case ckText:
      return QuotedText(value_.ToString());
    case ckReal:
      return RealToText(value_.ToDouble());
    case ckInteger:
      return IntToStr(value_.ToInt64());
    case ckBoolean:
      return value_.ToBool() ? "true" : "false";
    case ckNull:
      return "null";
    case ckSet:
      return SetToText(value_);
    default:
      RaiseNoConversion(value_.ToString());
  }
}

void TExprFunc::Parse() {
  TCustomExprParser& p = *Parser();
  if (!p.Is(ecIdentifier)) RaiseWith("Esperado nome da função, mas encontrado "_w, p.QuotedToken());
  SetName(std::string(TrimBlanks(p.TakeText())));
  if (!p.Is(ecBlockStart)) RaiseWith("Esperado inicio dos parâmetros da função, mas encontrado "_w, p.QuotedToken());
  p.Next();
  const int32_t start = p.TokenStart();
  if (!p.Is(ecBlockEnd)) {
    for (;;) {
      Add(p.CreateBlock(this));
      if (!p.Is(ecComma)) break;
      p.Next();
    }
    if (!p.Is(ecBlockEnd))
      RaiseWith("Esperado separador de parâmetros ou fim da função, mas encontrado "_w, p.QuotedToken());
  }
  argument_text_ = std::string(p.Slice(start, p.PrevTokenEnd()));
  p.Next();
  while (p.Is(ecComment)) Tokens.push_back(p.TakeText());
}

TExprBlock& TExprFunc::ArgBlock(int index) const {
  auto* block = dynamic_cast<TExprBlock*>(GetItem(index).Node.get());
  if (!block) throw EInvalidCast();
  return *block;
}

std::string TExprFunc::ToText() const {
  std::string out = GetName() + "(";
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) out += ",";
    out += GetNode(i) ? GetNode(i)->ToText() : std::string();
  }
  return out + ")" + CommentsText();
}

}  // namespace kuv::MDExpr
