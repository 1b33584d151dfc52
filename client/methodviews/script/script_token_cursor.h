/*
 * Walks a token list forward for the parser, which looks with Peek or Is, takes with Next or
 * Accept, and demands with the Expect methods. One index holds the position, and failures are
 * raised as compile errors at the current token. The list must not be empty and should finish with
 * an End token, because the cursor rests on its last token.
 */
#pragma once
// A read position over a script's tokens, with the checks every part of the
// parser makes.
#include <string>
#include <string_view>
#include <vector>

#include "client/methodviews/script/script_lexer.h"

namespace kuv::script {

class TTokenCursor {
 public:
  explicit TTokenCursor(std::vector<TScriptToken> tokens) : tokens_(std::move(tokens)) {}

  // Looking beyond the list answers the last token: with 3 tokens, Peek(5) gives the third.
  const TScriptToken& Peek(size_t ahead = 0) const {
    size_t i = at_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  const TScriptToken& Next() {
    const TScriptToken& t = Peek();
    // Stays on the last token, so further calls repeat it instead of running off the list.
    if (at_ < tokens_.size() - 1) ++at_;
    return t;
  }
  bool AtEnd() const { return Peek().kind == TTokenKind::End; }
  bool Is(std::string_view upper) const { return Peek().Is(upper); }
  bool Accept(std::string_view upper) {
    if (!Is(upper)) return false;
    Next();
    return true;
  }
  const TScriptToken& Expect(std::string_view upper) {
    // Fails before moving, so the error carries the position of the offending token.
    if (!Is(upper)) Fail("'" + std::string(upper) + "' expected but " + Describe(Peek()) + " found");
    return Next();
  }
  const TScriptToken& ExpectIdentifier() {
    if (Peek().kind != TTokenKind::Identifier) Fail("Identifier expected but " + Describe(Peek()) + " found");
    return Next();
  }
  [[noreturn]] void Fail(const std::string& message) const { throw EScriptCompileError(Peek().pos, message); }

  static std::string Describe(const TScriptToken& t) {
    switch (t.kind) {
      case TTokenKind::End: return "end of file";
      case TTokenKind::Text: return "string constant";
      case TTokenKind::Integer:
      case TTokenKind::Real: return "number";
      default: return "'" + t.text + "'";
    }
  }

 private:
  std::vector<TScriptToken> tokens_;
  size_t at_ = 0;
};

}  // namespace kuv::script
