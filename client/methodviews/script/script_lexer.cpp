/*
 * Turns script source into tokens in one pass from left to right. Run skips blanks and comments,
 * notes the position and picks a reader by the next character; the readers consume input through
 * Advance, which keeps line and column in step with the offset. An error throws at once, so a
 * caller gets either the complete list or none.
 */
#include "client/methodviews/script/script_lexer.h"

#include <cerrno>
#include <cstdlib>

#include "platform/text/ascii_fold.h"

namespace kuv::script {

EScriptCompileError::EScriptCompileError(const TSourcePos& pos, const std::string& message)
    : Exception("Line " + std::to_string(pos.line) + ", column " + std::to_string(pos.column) + ": " + message),
      pos_(pos) {}

namespace {

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (FoldAscii(c) >= 'A' && FoldAscii(c) <= 'F'); }

class TLexer {
 public:
  explicit TLexer(std::string_view src) : src_(src) {}

  std::vector<TScriptToken> Run() {
    std::vector<TScriptToken> out;
    for (;;) {
      SkipBlanksAndComments();
      TScriptToken tok;
      tok.pos = pos_;
      if (at_ >= src_.size()) {
        out.push_back(tok);
        return out;
      }
      char c = src_[at_];
      if (IsIdentStart(c)) {
        ReadIdentifier(tok);
      } else if (IsDigit(c) || (c == '$' && IsHexDigit(Peek(1)))) {
        ReadNumber(tok);
      } else if (c == '\'' || c == '#') {
        ReadText(tok);
      } else {
        ReadSymbol(tok);
      }
      out.push_back(std::move(tok));
    }
  }

 private:
  // Past the end this gives a NUL, which matches no digit, sign or quote, so the readers can look
  // ahead without checking bounds.
  char Peek(size_t ahead) const { return at_ + ahead < src_.size() ? src_[at_ + ahead] : '\0'; }

  void Advance() {
    // Only a line feed starts a new line; a carriage return or a tab counts as one column.
    if (src_[at_] == '\n') {
      ++pos_.line;
      pos_.column = 1;
    } else {
      ++pos_.column;
    }
    ++at_;
  }

  [[noreturn]] void Fail(const TSourcePos& pos, const std::string& message) const {
    throw EScriptCompileError(pos, message);
  }

  void SkipBlanksAndComments() {
    while (at_ < src_.size()) {
      char c = src_[at_];
      // Without the cast, bytes above 127 would be negative where char is signed and would pass as
      // blanks.
      if (static_cast<unsigned char>(c) <= ' ') {
        Advance();
      } else if (c == '/' && Peek(1) == '/') {
        while (at_ < src_.size() && src_[at_] != '\n') Advance();
      } else if (c == '{') {
        SkipUntil("}");
      } else if (c == '(' && Peek(1) == '*') {
        SkipUntil("*)");
      } else {
        return;
      }
    }
  }

  void SkipUntil(std::string_view close) {
    // Remembered so that an unterminated comment is reported where it opens. Comments do not nest:
    // the first closing mark ends them.
    TSourcePos start = pos_;
    size_t end = src_.find(close, at_ + 1);
    if (end == std::string_view::npos) Fail(start, "Unterminated comment");
    while (at_ < end + close.size()) Advance();
  }

  void ReadIdentifier(TScriptToken& tok) {
    tok.kind = TTokenKind::Identifier;
    while (at_ < src_.size() && (IsIdentStart(src_[at_]) || IsDigit(src_[at_]))) {
      tok.text += src_[at_];
      tok.upper += FoldAscii(src_[at_]);
      Advance();
    }
  }

  void ReadNumber(TScriptToken& tok) {
    size_t start = at_;
    int base = 10;
    if (src_[at_] == '$') {
      base = 16;
      Advance();
      while (at_ < src_.size() && IsHexDigit(src_[at_])) Advance();
    } else {
      while (at_ < src_.size() && IsDigit(src_[at_])) Advance();
      // "1..5" is a range, not a real number.
      if (Peek(0) == '.' && IsDigit(Peek(1))) {
        base = 0;
        Advance();
        while (at_ < src_.size() && IsDigit(src_[at_])) Advance();
      }
      // An exponent needs a digit: 2e5 is a real number, while 2ex is the integer 2 followed by
      // the identifier ex.
      if (FoldAscii(Peek(0)) == 'E' && (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
        base = 0;
        Advance();
        Advance();
        while (at_ < src_.size() && IsDigit(src_[at_])) Advance();
      }
    }
    tok.text = std::string(src_.substr(start, at_ - start));
    // The conversions below set errno on a range error but do not clear it, so an old value would
    // look like a failure here.
    errno = 0;
    if (base == 0) {
      tok.kind = TTokenKind::Real;
      tok.real = std::strtod(tok.text.c_str(), nullptr);
    } else {
      tok.kind = TTokenKind::Integer;
      const char* digits = tok.text.c_str() + (base == 16 ? 1 : 0);
      // Hex goes through the unsigned conversion to allow all 64 bits, so $FFFFFFFFFFFFFFFF
      // becomes -1; the decimal 9223372036854775808 is out of range.
      tok.integer = base == 16 ? static_cast<int64_t>(std::strtoull(digits, nullptr, 16)) : std::strtoll(digits, nullptr, 10);
    }
    if (errno == ERANGE) Fail(tok.pos, "Number out of range: " + tok.text);
  }

  void ReadText(TScriptToken& tok) {
    tok.kind = TTokenKind::Text;
    // Pieces join only when nothing stands between them: 'a'#66'c' gives the one text aBc.
    while (at_ < src_.size() && (src_[at_] == '\'' || src_[at_] == '#')) {
      if (src_[at_] == '\'') {
        ReadQuoted(tok);
      } else {
        ReadCharCode(tok);
      }
    }
  }

  void ReadQuoted(TScriptToken& tok) {
    TSourcePos start = pos_;
    Advance();
    for (;;) {
      if (at_ >= src_.size() || src_[at_] == '\n' || src_[at_] == '\r') Fail(start, "Unterminated string");
      if (src_[at_] == '\'') {
        Advance();
        // A second quote right after the first stands for a quote in the text and falls through to
        // be added once: 'it''s' gives it's.
        if (Peek(0) != '\'') return;
      }
      tok.text += src_[at_];
      Advance();
    }
  }

  void ReadCharCode(TScriptToken& tok) {
    TSourcePos start = pos_;
    Advance();
    bool hex = Peek(0) == '$';
    if (hex) Advance();
    size_t from = at_;
    while (at_ < src_.size() && (hex ? IsHexDigit(src_[at_]) : IsDigit(src_[at_]))) Advance();
    // At most four digits, so #0065 is accepted and #00065 is not; the value must then fit in the
    // single char it adds.
    if (at_ == from || at_ - from > 4) Fail(start, "Invalid character code");
    long code = std::strtol(std::string(src_.substr(from, at_ - from)).c_str(), nullptr, hex ? 16 : 10);
    if (code > 255) Fail(start, "Invalid character code");
    tok.text += static_cast<char>(code);
  }

  void ReadSymbol(TScriptToken& tok) {
    static constexpr std::string_view kPairs[] = {":=", "<=", ">=", "<>", ".."};
    tok.kind = TTokenKind::Symbol;
    // Pairs are tried first, or := would be read as two tokens. At the last character substr
    // yields one character, which matches no pair.
    for (std::string_view pair : kPairs) {
      if (src_.substr(at_, 2) == pair) {
        tok.text = tok.upper = std::string(pair);
        Advance();
        Advance();
        return;
      }
    }
    static constexpr std::string_view kSingles = "+-*/=<>()[],;:.^@";
    if (kSingles.find(src_[at_]) == std::string_view::npos) {
      Fail(tok.pos, std::string("Illegal character in input file: '") + src_[at_] + "'");
    }
    tok.text = tok.upper = std::string(1, src_[at_]);
    Advance();
  }

  std::string_view src_;
  size_t at_ = 0;
  TSourcePos pos_;
};

}  // namespace

// The tokens hold copies of their text, so the source need not outlive this call.
std::vector<TScriptToken> TokenizeScript(std::string_view source) { return TLexer(source).Run(); }

}  // namespace kuv::script
