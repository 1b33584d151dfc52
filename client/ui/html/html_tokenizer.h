#pragma once
// Reads the tokens of HTML-subset text one at a time from a cursor. Tag mode
// reads tag names and attributes. Carriage returns and line feeds before a
// token are skipped but are not white space: inside a word they stay part of
// it. Entities in words: "&amp;", "&lt;", "&gt;" and "&#n;" are replaced (a
// code that is not a number gives a space), any other stays lower-cased; an
// "&" with no ";" after it makes the rest of the source one word.
#include <string>

#include "client/ui/html/html_token.h"

namespace kuv {

class THtmlTokenizer {
 public:
  // source stays the caller's: variable substitution rewrites it between reads.
  explicit THtmlTokenizer(const std::string& source) : source_(source) {}
  explicit THtmlTokenizer(std::string&&) = delete;

  // 1-based; past the end when Cursor() > the source's length.
  int32_t Cursor() const { return cursor_; }
  void SetCursor(int32_t cursor) { cursor_ = cursor; }
  bool AtEnd() const { return cursor_ > Size(); }

  // Reads the token at the cursor into token, which is reused: a ">" keeps
  // the text the record had. Raises "Unterminated attribute value".
  void Read(THtmlToken& token, bool tagMode);

 private:
  int32_t Size() const { return static_cast<int32_t>(source_.size()); }
  char At(int32_t position) const { return position >= 1 && position <= Size() ? source_[position - 1] : '\0'; }
  void SkipLineBreaks();
  void SkipSpaces();
  // A token that does not begin with "<".
  void ReadPlain(THtmlToken& token, bool tagMode);
  void ReadValue(THtmlToken& token);
  void ReadWord(THtmlToken& token, bool tagMode);

  const std::string& source_;
  int32_t cursor_ = 1;
};

// The text an entity ("&" up to and including ";") stands for.
std::string HtmlEntityText(const std::string& entity);

}  // namespace kuv
