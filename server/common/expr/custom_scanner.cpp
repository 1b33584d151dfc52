#include "server/common/expr/custom_scanner.h"

#include <array>
#include <cstdint>
#include <limits>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/hash/hash_list.h"

namespace kuv {

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsBlank(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

TCharSet Letters() {
  TCharSet set;
  for (int c = 'A'; c <= 'Z'; ++c) set.set(c).set(c + ('a' - 'A'));
  return set;
}

// A following "+" or "-" directly before a digit starts a signed number after
// an operator word, a comma or an opening parenthesis. The words are matched
// whole: matching them as pieces of the operator text would also let
// identifiers such as "a" or "no" swallow the minus of "a-1".
bool OpensSignedNumber(std::string_view text) {
  static constexpr std::array<std::string_view, 16> kWords = {
      "+", "-", "*", "/", "\\", "<", ">", "=", "<=", ">=", "<>", ",", "(", "AND", "OR", "NOT"};
  for (auto word : kWords)
    if (SameTextAscii(word, text)) return true;
  return false;
}

}  // namespace

TCustomScanner::TCustomScanner() : identifier_chars_(Letters()) {}

TCustomScanner::~TCustomScanner() = default;

void TCustomScanner::SetCharSet(std::string_view extra) {
  identifier_chars_ = Letters();
  for (unsigned char c : extra) identifier_chars_.set(c);
}

void TCustomScanner::SetDelimiters(std::string_view ops) {
  operator_chars_.reset();
  for (unsigned char c : ops) operator_chars_.set(c);
}

void TCustomScanner::SetKeywords(std::vector<std::string> keywords) {
  keywords_ = std::move(keywords);
  keywords_changed_ = true;
}

void TCustomScanner::SetText(std::string_view text) {
  // Offsets are 32-bit: a longer text cannot be addressed by its tokens.
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw Exception("Inconsistent Parse");
  if (keywords_changed_) {
    keyword_table_ = std::make_unique<THashList>(static_cast<int>(keywords_.size()));
    keyword_table_->SetCompareMode(THashCompare::IgnoreCase);
    keyword_table_->SetDuplicates(THashDuplicates::Ignore);  // the first of two equal words keeps its number
    for (size_t i = 0; i < keywords_.size(); ++i)
      keyword_table_->Add(keywords_[i], reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    keywords_changed_ = false;
  }
  hex_prefix_ = HexPrefix.empty() ? '$' : HexPrefix[0];
  identifier_break_ = IdentifierBreak.empty() ? -1 : static_cast<unsigned char>(IdentifierBreak[0]);
  text_.assign(text);
  Reset();
}

void TCustomScanner::Reset() {
  offset_ = 0;
  at_end_ = false;
  sign_flag_ = true;
}

void TCustomScanner::GoToBookmark(const TScannerBookmark& mark) {
  offset_ = mark.Offset;
  at_end_ = mark.AtEnd;
  sign_flag_ = mark.SignFlag;
}

unsigned char TCustomScanner::At(int32_t offset) const {
  return offset < static_cast<int32_t>(text_.size()) ? static_cast<unsigned char>(text_[offset]) : 0;
}

bool TCustomScanner::Starts(std::string_view s) const {
  return !s.empty() && std::string_view(text_).substr(offset_).starts_with(s);
}

bool TCustomScanner::NextToken(TToken& token) {
  token = TToken{};
  int32_t start = offset_;
  token.Kind = at_end_ ? tkEnd : Scan(start);
  if (token.Kind == tkEnd) {
    at_end_ = true;
    offset_ = static_cast<int32_t>(text_.size());
    sign_flag_ = false;
    return false;
  }
  token.Start = start;
  token.Length = offset_ - start;
  if (token.Kind == tkString || token.Kind == tkBlockComment) token.Length -= token.Kind == tkString ? 1 : static_cast<int32_t>(BlockCommentClose.size());
  if (token.Kind == tkIdentifier) {
    token.Keyword = KeywordOf(token);
    if (token.Keyword >= 0) token.Kind = tkKeyword;
  }
  UpdateSignFlag(token);
  return true;
}

void TCustomScanner::UpdateSignFlag(const TToken& token) {
  switch (token.Kind) {
    case tkBlockComment:
    case tkLineComment:
    case tkInteger:
    case tkReal:
    case tkString:
      sign_flag_ = false;
      break;
    case tkKeyword:
      sign_flag_ = true;
      break;
    default:
      sign_flag_ = OpensSignedNumber(Slice(token));
  }
}

int16_t TCustomScanner::KeywordOf(const TToken& token) const {
  void* data = nullptr;
  if (!keyword_table_ || !keyword_table_->Find(Slice(token), data)) return -1;
  auto index = reinterpret_cast<intptr_t>(data);
  return index <= std::numeric_limits<int16_t>::max() ? static_cast<int16_t>(index) : -1;
}

// One token from offset_; start receives its first offset (inside the
// delimiters for strings and block comments).
uint8_t TCustomScanner::Scan(int32_t& start) {
  for (;;) {
    start = offset_;
    if (offset_ >= static_cast<int32_t>(text_.size())) return tkEnd;
    const unsigned char c = At(offset_);
    if (identifier_chars_[c]) return ScanIdentifier();
    if (c == '"' || c == '\'') return ScanString(static_cast<char>(c), start);
    if (c == '0') return ScanZero();
    if (IsDigit(c)) return ScanDecimal();
    if (c == '<' || c == '=' || c == '>' || c == '|') {
      ++offset_;
      return operator_chars_[c] ? tkOperator : ScanRelational(static_cast<char>(c));
    }
    if (c == static_cast<unsigned char>(hex_prefix_)) return ScanPrefixedHex();
    if (IsBlank(c)) {
      ++offset_;
      continue;
    }
    if (Starts(LineComment)) return ScanLineComment();
    if (Starts(BlockCommentOpen) && !BlockCommentClose.empty()) return ScanBlockComment(start);
    if ((c == '+' || c == '-') && sign_flag_ && IsDigit(At(offset_ + 1))) {
      ++offset_;
      return ScanDecimal();
    }
    ++offset_;
    return operator_chars_[c] ? tkOperator : tkInvalid;
  }
}

uint8_t TCustomScanner::ScanIdentifier() {
  ++offset_;
  for (;;) {
    const unsigned char c = At(offset_);
    if (offset_ >= static_cast<int32_t>(text_.size()) || static_cast<int>(c) == identifier_break_) break;
    if (!identifier_chars_[c] && !(DigitsInIdentifiers && IsDigit(c))) break;
    ++offset_;
  }
  return tkIdentifier;
}

uint8_t TCustomScanner::ScanString(char quote, int32_t& start) {
  const int32_t size = static_cast<int32_t>(text_.size());
  start = ++offset_;
  for (; offset_ < size; ++offset_) {
    const char c = text_[offset_];
    if (c == quote) {
      ++offset_;
      return tkString;
    }
    if (c == '\0' || (quote == '\'' && (c == '\n' || c == '\r'))) {
      --start;  // the invalid token keeps its opening quote
      return tkInvalid;
    }
  }
  return tkEnd;  // unterminated: the text ends the token stream
}

uint8_t TCustomScanner::ScanZero() {
  ++offset_;
  const unsigned char c = At(offset_);
  if (c == '.') {
    ++offset_;
    while (IsDigit(At(offset_))) ++offset_;
    return tkReal;
  }
  if (IsDigit(c)) return ScanDecimal();
  if (c == 'x' || c == 'X') {
    ++offset_;
    return ScanHexDigits();
  }
  return tkInteger;
}

uint8_t TCustomScanner::ScanDecimal() {
  while (IsDigit(At(offset_))) ++offset_;
  if (At(offset_) != '.' || !IsDigit(At(offset_ + 1))) return tkInteger;
  ++offset_;
  while (IsDigit(At(offset_))) ++offset_;
  return tkReal;
}

uint8_t TCustomScanner::ScanHexDigits() {
  while (IsHexDigit(At(offset_))) ++offset_;
  return tkHex;
}

uint8_t TCustomScanner::ScanPrefixedHex() {
  const int32_t start = offset_++;
  const bool prefix_is_operator = operator_chars_[static_cast<unsigned char>(hex_prefix_)];
  if (IsHexDigit(At(offset_))) {
    ScanHexDigits();
    if (!prefix_is_operator) return tkHex;
    offset_ = start + 1;
    return tkOperator;
  }
  if (prefix_is_operator) return tkOperator;
  if (offset_ >= static_cast<int32_t>(text_.size())) return tkEnd;
  ++offset_;
  return tkInvalid;
}

uint8_t TCustomScanner::ScanRelational(char first) {
  const unsigned char next = At(offset_);
  const bool pair = (first == '<' && (next == '=' || next == '>')) || (first == '>' && next == '=') ||
                    (first == '|' && next == '|');
  if (pair) ++offset_;
  return tkRelational;
}

uint8_t TCustomScanner::ScanLineComment() {
  offset_ += static_cast<int32_t>(LineComment.size());
  const int32_t size = static_cast<int32_t>(text_.size());
  while (offset_ < size && text_[offset_] != '\r' && text_[offset_] != '\n') ++offset_;
  // The line end belongs to the comment: CR LF as one, or a lone CR or LF.
  if (Starts("\r\n"))
    offset_ += 2;
  else if (offset_ < size)
    ++offset_;
  return tkLineComment;
}

uint8_t TCustomScanner::ScanBlockComment(int32_t& start) {
  offset_ += static_cast<int32_t>(BlockCommentOpen.size());
  start = offset_;
  const int32_t size = static_cast<int32_t>(text_.size());
  for (int level = 1; offset_ < size;) {
    if (Starts(BlockCommentOpen)) {
      ++level;
      offset_ += static_cast<int32_t>(BlockCommentOpen.size());
    } else if (Starts(BlockCommentClose)) {
      offset_ += static_cast<int32_t>(BlockCommentClose.size());
      if (--level == 0) return tkBlockComment;
    } else {
      ++offset_;
    }
  }
  return tkEnd;
}

std::string_view TCustomScanner::Slice(const TToken& token) const {
  const std::string_view text(text_);
  if (token.Start < 0 || token.Length <= 0 || static_cast<size_t>(token.Start) >= text.size()) return {};
  return text.substr(token.Start, token.Length);
}

std::string TCustomScanner::TokenText(const TToken& token) const { return std::string(Slice(token)); }

bool TCustomScanner::TokenEquals(const TToken& token, std::string_view text) const {
  return SameTextAscii(Slice(token), text);
}

bool TCustomScanner::TokenStartsWith(const TToken& token, std::string_view text, int count) const {
  if (count <= 0) return true;
  const auto n = static_cast<size_t>(count);
  return SameTextAscii(Slice(token).substr(0, n), text.substr(0, n));
}

int32_t TCustomScanner::OuterStart(const TToken& token) const {
  if (token.Kind == tkString) return token.Start - 1;
  if (token.Kind == tkBlockComment) return token.Start - static_cast<int32_t>(BlockCommentOpen.size());
  return token.Start;
}

int32_t TCustomScanner::OuterEnd(const TToken& token) const {
  const int32_t end = token.Start + token.Length;
  if (token.Kind == tkString) return end + 1;
  if (token.Kind == tkBlockComment) return end + static_cast<int32_t>(BlockCommentClose.size());
  return end;
}

}  // namespace kuv
