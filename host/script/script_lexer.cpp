/*
 * Cuts a script into tokens and gives the helpers that read them. TokenizeScript runs a TLexer
 * whose position moves only forward, and each call of Next picks one token by its first one or two
 * characters. Token texts are views into the script, so its storage must outlive the tokens and
 * the names or fields taken from them. The span helpers work on whole tokens, so a parenthesis or
 * comma inside a string or comment does not count.
 */
#include "host/script/script_lexer.h"

#include "host/script/script_errors.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

// The cast matters where char is signed: a byte such as 0xE7 would be negative and fail the test
// for 0x80 and above.
bool IsWordStart(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == '$' || u >= 0x80;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsWordStart(c) || IsDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

class TLexer {
 public:
  explicit TLexer(std::string_view s) : s_(s) {}

  std::vector<TScriptToken> Run() {
    std::vector<TScriptToken> tokens;
    while (at_ < s_.size()) {
      size_t start = at_;
      TTokenKind kind = Next();
      tokens.push_back({kind, s_.substr(start, at_ - start), start});
    }
    return tokens;
  }

 private:
  char Peek(size_t ahead = 0) const { return at_ + ahead < s_.size() ? s_[at_ + ahead] : '\0'; }
  void SkipWhile(bool (*accept)(char)) {
    while (at_ < s_.size() && accept(s_[at_])) ++at_;
  }
  [[noreturn]] void Fail(const char* what, size_t position) const {
    throw EScriptError(std::string(what) + std::string(" na posição "_w) + std::to_string(position));
  }

  // The order of the tests decides the kind: comments come before symbols, so "a--b" is the word a
  // and a comment. Every branch moves at_ forward by at least one, without which the loop in Run
  // would not end.
  TTokenKind Next() {
    char c = Peek();
    if (IsSpace(c)) return SkipWhile(IsSpace), TTokenKind::Space;
    if ((c == '/' && Peek(1) == '/') || (c == '-' && Peek(1) == '-')) return LineComment();
    if (c == '/' && Peek(1) == '*') return BlockComment();
    if (c == '\'' || c == '"') return QuotedString(c);
    if (IsWordStart(c)) return SkipWhile(IsWordChar), TTokenKind::Word;
    if (IsDigit(c)) return SkipWhile([](char d) { return IsWordChar(d) || d == '.'; }), TTokenKind::Number;
    if (c == ':' && IsWordStart(Peek(1))) return Reference();
    if (c == '#' && IsWordStart(Peek(1))) return ++at_, SkipWhile(IsWordChar), TTokenKind::Directive;
    ++at_;
    return TTokenKind::Symbol;
  }

  TTokenKind LineComment() {
    while (at_ < s_.size() && s_[at_] != '\n') ++at_;
    return TTokenKind::Comment;
  }

  TTokenKind BlockComment() {
    size_t end = s_.find("*/", at_ + 2);
    if (end == std::string_view::npos) Fail("Comentário não terminado"_w.data(), at_);
    at_ = end + 2;
    return TTokenKind::Comment;
  }

  TTokenKind QuotedString(char quote) {
    size_t start = at_++;
    for (;;) {
      if (at_ >= s_.size()) Fail("Texto não terminado"_w.data(), start);
      if (s_[at_++] != quote) continue;
      // At the end of the script Peek gives '\0', so a closing quote that is the last byte ends
      // the string too.
      if (Peek() != quote) return TTokenKind::String;
      ++at_;  // a doubled quote
    }
  }

  TTokenKind Reference() {
    ++at_;
    SkipWhile(IsWordChar);
    // A dot belongs to the reference only with a name after it: ":a." leaves the dot as a symbol,
    // and ":a.b.c" stops after b.
    if (Peek() == '.' && IsWordStart(Peek(1))) {
      ++at_;
      SkipWhile(IsWordChar);
    }
    return TTokenKind::Reference;
  }

  std::string_view s_;
  size_t at_ = 0;
};

}  // namespace

std::vector<TScriptToken> TokenizeScript(std::string_view script) { return TLexer(script).Run(); }

std::string StringTokenValue(const TScriptToken& token) {
  char quote = token.Text.front();
  std::string value;
  // 'a''b' gives a'b: the quote at index 2 is added and the one at index 3 skipped. The bound
  // leaves out the closing quote.
  for (size_t i = 1; i + 1 < token.Text.size(); ++i) {
    value += token.Text[i];
    if (token.Text[i] == quote) ++i;  // the second quote of a doubled one
  }
  return value;
}

std::string_view ReferenceName(const TScriptToken& token) {
  std::string_view body = token.Text.substr(1);
  return body.substr(0, body.find('.'));
}

std::string_view ReferenceField(const TScriptToken& token) {
  size_t dot = token.Text.find('.');
  return dot == std::string_view::npos ? std::string_view() : token.Text.substr(dot + 1);
}

}  // namespace kuv

namespace kuv {

std::span<const TScriptToken> TrimmedTokens(std::span<const TScriptToken> tokens) {
  while (!tokens.empty() && IsBlank(tokens.front())) tokens = tokens.subspan(1);
  while (!tokens.empty() && IsBlank(tokens.back())) tokens = tokens.subspan(0, tokens.size() - 1);
  return tokens;
}

size_t ClosingParenthesis(std::span<const TScriptToken> tokens, size_t open) {
  int depth = 0;
  for (size_t i = open; i < tokens.size(); ++i) {
    if (IsSymbol(tokens[i], '(')) ++depth;
    if (IsSymbol(tokens[i], ')') && --depth == 0) return i;
  }
  throw EScriptError(std::string("Parêntese não fechado na posição "_w) + std::to_string(tokens[open].Position));
}

// The pieces keep their outer blanks, and "a,(b,c)," gives three, the last one empty; callers trim
// them and decide whether an empty one is an error.
std::vector<std::span<const TScriptToken>> SplitArguments(std::span<const TScriptToken> inside) {
  std::vector<std::span<const TScriptToken>> args;
  bool blank = true;
  for (const TScriptToken& t : inside) blank = blank && IsBlank(t);
  if (blank) return args;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < inside.size(); ++i) {
    if (IsSymbol(inside[i], '(') || IsSymbol(inside[i], '{')) ++depth;
    if (IsSymbol(inside[i], ')') || IsSymbol(inside[i], '}')) --depth;
    if (depth == 0 && IsSymbol(inside[i], ',')) {
      args.push_back(inside.subspan(start, i - start));
      start = i + 1;
    }
  }
  args.push_back(inside.subspan(start));
  return args;
}

}  // namespace kuv
