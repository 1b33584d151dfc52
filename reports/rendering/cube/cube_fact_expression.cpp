/*
 * Checks a fact expression by recursive descent and builds no tree: it either returns or raises.
 * Each method reads one level of precedence, from "||" in Expr down to the operands in Primary,
 * and moves the shared position at_ past what it accepted. Parentheses and call arguments lead
 * back to Expr. Only the grammar is checked, not whether a named fact or dimension exists.
 */
#include "reports/rendering/cube/cube_fact_expression.h"

#include <string>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv::Reports {
namespace {

// Deeper nesting than any written expression; it keeps a hostile text from
// exhausting the stack.
constexpr int kMaxDepth = 64;

// Carries no detail, because CheckFactExpression replaces it with an exception that quotes the
// whole text.
struct TMalformed {};

// Bytes from 0xC0 up count as letters, which lets in the accented letters of cp1252.
bool NameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0xC0; }
bool NamePart(unsigned char c) { return NameStart(c) || (c >= '0' && c <= '9'); }
bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

class TFactExpressionChecker {
 public:
  explicit TFactExpressionChecker(std::string_view text) : text_(text) {}

  void Check() {
    Expr();
    SkipBlanks();
    // Text left after a complete expression is an error, so "A B" fails here.
    if (at_ != text_.size()) throw TMalformed();
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
      ++at_;
  }
  bool Take(std::string_view token) {
    // Blanks are skipped even when the token then does not match, so callers need not go back.
    SkipBlanks();
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  void Expect(std::string_view token) {
    if (!Take(token)) throw TMalformed();
  }
  std::string_view Name() {
    SkipBlanks();
    const size_t start = at_;
    if (at_ >= text_.size() || !NameStart(static_cast<unsigned char>(text_[at_]))) throw TMalformed();
    while (at_ < text_.size() && NamePart(static_cast<unsigned char>(text_[at_]))) ++at_;
    return text_.substr(start, at_ - start);
  }

  void Expr() {
    // Shared with the chain of minus signs in Unary. The outermost expression takes one level, so
    // 63 nested parentheses pass and the 64th throws.
    if (++depth_ > kMaxDepth) throw TMalformed();
    do And();
    while (Take("||"));
    --depth_;
  }
  void And() {
    do Compare();
    while (Take("&&"));
  }
  void Compare() {
    Sum();
    // The two-character operators come first: taking ">" from "A>=B" would leave "=B", which no
    // operand can start with. One comparison is allowed per level, so "A<B<C" needs parentheses.
    for (std::string_view op : {"==", "!=", ">=", "<=", ">", "<"})
      if (Take(op)) return Sum();
  }
  void Sum() {
    do Product();
    while (Take("+") || Take("-"));
  }
  void Product() {
    do Unary();
    while (Take("*") || Take("/"));
  }
  void Unary() {
    if (Take("-")) {
      if (++depth_ > kMaxDepth) throw TMalformed();
      Unary();
      --depth_;
      return;
    }
    Primary();
  }
  void Primary() {
    SkipBlanks();
    if (at_ >= text_.size()) throw TMalformed();
    const unsigned char c = static_cast<unsigned char>(text_[at_]);
    if (Digit(c)) return Number();
    if (c == '\'') return Text();
    if (Take("$level")) {
      if (Take("@")) Name();
      return;
    }
    if (Take("(")) {
      Expr();
      return Expect(")");
    }
    const std::string_view name = Name();
    // A name without a parenthesis stands for a value and is accepted as it is.
    if (!Take("(")) return;
    Call(name);
  }
  void Number() {
    while (at_ < text_.size() && Digit(static_cast<unsigned char>(text_[at_]))) ++at_;
    if (at_ < text_.size() && text_[at_] == '.') {
      // A point needs a digit after it: "12.5" passes and "12." fails.
      ++at_;
      if (at_ >= text_.size() || !Digit(static_cast<unsigned char>(text_[at_]))) throw TMalformed();
      while (at_ < text_.size() && Digit(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
  }
  void Text() {
    // There is no escape for a quote; the next one ends the text.
    const size_t close = text_.find('\'', at_ + 1);
    if (close == std::string_view::npos) throw TMalformed();
    at_ = close + 1;
  }
  // After the opening parenthesis of a call.
  void Call(std::string_view name) {
    if (SameAscii(name, "if")) {
      Expr();
      Expect(",");
      Expr();
      Expect(",");
      Expr();
    } else if (SameAscii(name, "abort")) {
      Expr();
    } else if (SameAscii(name, "RANKDOWN")) {
      // Takes a bare name, not an expression, so "RANKDOWN(A+B)" fails at the closing parenthesis.
      Name();
    } else if (!SameAscii(name, "IsLeaf")) {
      throw TMalformed();
    }
    Expect(")");
  }

  std::string_view text_;
  size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace

void CheckFactExpression(std::string_view text) {
  try {
    TFactExpressionChecker(text).Check();
  } catch (const TMalformed&) {
    throw Exception(std::string("Expressão de fato inválida: "_w) + std::string(text));
  }
}

}  // namespace kuv::Reports
