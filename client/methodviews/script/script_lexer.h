#pragma once
// Tokens of the behaviour-script language (a Pascal subset): identifiers and
// keywords compared without case, whole and real numbers, quoted texts with
// '' for a quote and #nn / #$hh character codes run together into one text,
// and the symbols. Comments are { ... }, (* ... *) and // to the line's end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/exception.h"

namespace kuv::script {

struct TSourcePos {
  int line = 1;
  int column = 1;
};

// A script that breaks the language's rules, found before it runs.
class EScriptCompileError : public Exception {
 public:
  EScriptCompileError(const TSourcePos& pos, const std::string& message);
  const TSourcePos& Pos() const { return pos_; }

 private:
  TSourcePos pos_;
};

enum class TTokenKind : uint8_t { Identifier, Integer, Real, Text, Symbol, End };

struct TScriptToken {
  TTokenKind kind = TTokenKind::End;
  std::string text;   // identifiers as written; symbols; the text's value
  std::string upper;  // identifiers and symbols upper-cased, for comparison
  int64_t integer = 0;
  double real = 0;
  TSourcePos pos;

  bool Is(std::string_view upperText) const {
    return (kind == TTokenKind::Identifier || kind == TTokenKind::Symbol) && upper == upperText;
  }
};

// The whole source as tokens, ending with one End token.
std::vector<TScriptToken> TokenizeScript(std::string_view source);

}  // namespace kuv::script
