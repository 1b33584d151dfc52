#pragma once
// The tokens of the host's script language (the grammar is in
// script_parser.h). Every byte of the script belongs to exactly one token, so
// a statement's text is the concatenation of its tokens.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kuv {

enum class TTokenKind {
  Space,      // blanks, tabs, line breaks
  Comment,    // "//" or "--" to the end of the line, "/*" to "*/"
  Word,       // letters, digits, "_" and "$", not starting with a digit; bytes above 127 count as letters
  Number,     // a digit and the letters, digits and dots after it
  String,     // '...' or "..." (a doubled quote stands for one)
  Reference,  // ":" name, optionally "." field
  Directive,  // "#" name
  Symbol,     // any other single character
};

struct TScriptToken {
  TTokenKind Kind;
  std::string_view Text;
  size_t Position;  // of the first byte in the script
};

// Raises EScriptError for a string or block comment that does not end.
std::vector<TScriptToken> TokenizeScript(std::string_view script);

// A string token's characters without its quotes, doubled quotes undone.
std::string StringTokenValue(const TScriptToken& token);
// The reference's name and field (empty without one).
std::string_view ReferenceName(const TScriptToken& token);
std::string_view ReferenceField(const TScriptToken& token);
// The directive's name without "#".
inline std::string_view DirectiveName(const TScriptToken& token) { return token.Text.substr(1); }

}  // namespace kuv

namespace kuv {

inline bool IsSymbol(const TScriptToken& token, char c) { return token.Kind == TTokenKind::Symbol && token.Text[0] == c; }
inline bool IsBlank(const TScriptToken& token) {
  return token.Kind == TTokenKind::Space || token.Kind == TTokenKind::Comment;
}
// The tokens without the blanks at both ends.
std::span<const TScriptToken> TrimmedTokens(std::span<const TScriptToken> tokens);
// The index of the ")" that closes the "(" at `open`; raises when there is none.
size_t ClosingParenthesis(std::span<const TScriptToken> tokens, size_t open);
// The arguments between parentheses, split at the commas outside nested
// parentheses and braces; none when there is nothing but blanks.
std::vector<std::span<const TScriptToken>> SplitArguments(std::span<const TScriptToken> inside);

}  // namespace kuv
