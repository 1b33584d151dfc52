#pragma once
// TCustomScanner: the tokenizer shared by the framework's text languages (the
// constraint expressions, the multidimensional expressions and queries). It
// reads an 8-bit text one token at a time; each language sets its identifier
// characters, its operator characters and its comment delimiters.
//
// Tokens carry their offsets into the text (0-based). For strings and block
// comments Start and Length leave the delimiters out; OuterStart/OuterEnd
// give the slice with them.
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kuv {

class THashList;

// Token kinds.
inline constexpr uint8_t tkBlockComment = 1;
inline constexpr uint8_t tkEnd = 2;          // end of text
inline constexpr uint8_t tkInvalid = 3;      // a character no rule accepts
inline constexpr uint8_t tkHex = 4;          // $1F or 0x1F
inline constexpr uint8_t tkIdentifier = 5;
inline constexpr uint8_t tkInteger = 6;
inline constexpr uint8_t tkKeyword = 7;      // an identifier found in the keyword list
inline constexpr uint8_t tkReal = 8;
inline constexpr uint8_t tkOperator = 9;     // one character of the operator set
inline constexpr uint8_t tkString = 10;      // quotes removed
inline constexpr uint8_t tkRelational = 11;  // < <= <> = > >= | || when those are not operator characters
inline constexpr uint8_t tkLineComment = 12;  // with the line end that ends it

struct TToken {
  uint8_t Kind = tkEnd;
  int16_t Keyword = -1;  // index in the keyword list, -1 for other tokens
  int32_t Start = 0;
  int32_t Length = 0;
};

using TCharSet = std::bitset<256>;

// A saved scanner position, to go back to it.
struct TScannerBookmark {
  int32_t Offset = 0;
  bool AtEnd = false;
  bool SignFlag = true;
};

class TCustomScanner {
 public:
  TCustomScanner();
  virtual ~TCustomScanner();
  TCustomScanner(const TCustomScanner&) = delete;
  TCustomScanner& operator=(const TCustomScanner&) = delete;

  // Identifier characters become A-Z, a-z and the characters of extra.
  void SetCharSet(std::string_view extra);
  // Operator characters become exactly the characters of ops.
  void SetDelimiters(std::string_view ops);
  // Keywords are matched ignoring case; their index is the keyword number.
  void SetKeywords(std::vector<std::string> keywords);

  // Takes a private copy of the text and starts reading it.
  void SetText(std::string_view text);
  const std::string& Text() const { return text_; }

  // Back to the start of the text.
  virtual void Reset();
  // The next token; false at the end of the text (the token's kind is then tkEnd).
  bool NextToken(TToken& token);

  std::string TokenText(const TToken& token) const;
  // Equal length and equal characters after folding a..z to A..Z.
  bool TokenEquals(const TToken& token, std::string_view text) const;
  // The token's first count characters (as far as the token and the text
  // reach) equal those of text, ignoring case.
  bool TokenStartsWith(const TToken& token, std::string_view text, int count) const;
  // The token's slice with its delimiters (quotes, comment braces).
  int32_t OuterStart(const TToken& token) const;
  int32_t OuterEnd(const TToken& token) const;

  TScannerBookmark Bookmark() const { return {offset_, at_end_, sign_flag_}; }
  void GoToBookmark(const TScannerBookmark& mark);

  bool DigitsInIdentifiers = true;
  std::string LineComment = "//";
  std::string BlockCommentOpen = "{";
  std::string BlockCommentClose = "}";
  std::string HexPrefix = "$";         // its first character is used; "$" when empty
  std::string IdentifierBreak = "#";   // its first character ends an identifier; none when empty

 private:
  bool Starts(std::string_view s) const;
  unsigned char At(int32_t offset) const;
  uint8_t Scan(int32_t& start);
  uint8_t ScanIdentifier();
  uint8_t ScanString(char quote, int32_t& start);
  uint8_t ScanZero();
  uint8_t ScanDecimal();
  uint8_t ScanHexDigits();
  uint8_t ScanPrefixedHex();
  uint8_t ScanRelational(char first);
  uint8_t ScanLineComment();
  uint8_t ScanBlockComment(int32_t& start);
  int16_t KeywordOf(const TToken& token) const;
  std::string_view Slice(const TToken& token) const;
  void UpdateSignFlag(const TToken& token);

  TCharSet identifier_chars_;
  TCharSet operator_chars_;
  std::vector<std::string> keywords_;
  std::unique_ptr<THashList> keyword_table_;
  bool keywords_changed_ = false;
  char hex_prefix_ = '$';
  int identifier_break_ = -1;  // -1: none
  std::string text_;
  int32_t offset_ = 0;
  bool at_end_ = false;
  bool sign_flag_ = true;
};

}  // namespace kuv
