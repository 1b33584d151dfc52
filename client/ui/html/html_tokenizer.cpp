#include "client/ui/html/html_tokenizer.h"

#include <vector>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"

namespace kuv {

std::string HtmlEntityText(const std::string& entity) {
  std::string lower = AnsiLowerCase(entity);
  if (lower == "&amp;") return "&";
  if (lower == "&lt;") return "<";
  if (lower == "&gt;") return ">";
  if (lower.size() >= 2 && lower[1] == '#') {
    int32_t code = StrToIntDef(std::string_view(lower).substr(2, lower.size() - 3), 32);
    // One byte per character: a code beyond it has no character here.
    return std::string(1, code >= 0 && code <= 255 ? static_cast<char>(code) : '?');
  }
  return lower;
}

void THtmlTokenizer::SkipLineBreaks() {
  while (At(cursor_) == '\r' || At(cursor_) == '\n') ++cursor_;
}

void THtmlTokenizer::SkipSpaces() {
  while (At(cursor_) == ' ') ++cursor_;
}

// A "<" reads the token after it in tag mode and becomes its opening tag;
// "</" reads two (the name, then the tag's end) and becomes a closing tag
// named by the first. Nested "<" are kept on a list rather than the stack,
// so that any run of them reads in bounded depth.
void THtmlTokenizer::Read(THtmlToken& token, bool tagMode) {
  struct TOpener {
    bool closing;
    bool named;
    std::string name;
  };
  std::vector<TOpener> openers;
  token.carried = false;
  SkipLineBreaks();
  const int32_t start = cursor_;
  for (;;) {
    SkipLineBreaks();
    if (At(cursor_) == '<') {
      ++cursor_;
      const bool closing = At(cursor_) == '/';
      if (closing) ++cursor_;
      openers.push_back({closing, false, {}});
      continue;
    }
    ReadPlain(token, tagMode || !openers.empty());
    bool readEnd = false;
    while (!openers.empty() && !readEnd) {
      TOpener& opener = openers.back();
      if (opener.closing && !opener.named) {
        opener.named = true;
        opener.name = token.text;
        readEnd = true;
        continue;
      }
      token.kind = opener.closing ? htClosingTag : htTagStart;
      if (opener.closing) token.text = opener.name;
      openers.pop_back();
    }
    if (!readEnd) break;
  }
  token.start = start;
  token.length = cursor_ - start;
}

void THtmlTokenizer::ReadPlain(THtmlToken& token, bool tagMode) {
  const char c = At(cursor_);
  if (c == '>') {
    token.kind = htTagEnd;
    ++cursor_;
  } else if (tagMode && c == '/' && At(cursor_ + 1) == '>') {
    token.kind = htClosingTag;
    token.text.clear();
    cursor_ += 2;
  } else if (tagMode && (c == '"' || c == '=')) {
    ReadValue(token);
  } else if (!tagMode && c == ' ') {
    token.kind = htWord;
    token.text.assign(1, ' ');  // assigning " " trips a false -Wrestrict of g++ 12 at -O2
    ++cursor_;
  } else {
    ReadWord(token, tagMode);
  }
}

// After "=" the next character opens the value whatever it is; the value
// runs to the next double quote and is taken as written.
void THtmlTokenizer::ReadValue(THtmlToken& token) {
  if (At(cursor_) == '=') ++cursor_;
  const int32_t from = cursor_ + 1;
  const size_t quote = from <= Size() ? source_.find('"', from - 1) : std::string::npos;
  if (quote == std::string::npos) throw Exception("Unterminated attribute value");
  token.text = source_.substr(from - 1, quote - (from - 1));
  token.kind = htAttributeValue;
  cursor_ = static_cast<int32_t>(quote) + 2;
}

void THtmlTokenizer::ReadWord(THtmlToken& token, bool tagMode) {
  if (tagMode) SkipSpaces();
  const int32_t wordStart = cursor_;
  std::string text;
  while (cursor_ <= Size()) {
    const char c = At(cursor_);
    if (c == ' ' || c == '<' || c == '>' || (tagMode && (c == '"' || c == '='))) break;
    if (c != '&') {
      text += c;
      ++cursor_;
      continue;
    }
    const size_t semicolon = source_.find(';', cursor_ - 1);
    if (semicolon == std::string::npos) {
      text = source_.substr(wordStart - 1);
      cursor_ = Size() + 1;
      break;
    }
    text += HtmlEntityText(source_.substr(cursor_ - 1, semicolon - (cursor_ - 1) + 1));
    cursor_ = static_cast<int32_t>(semicolon) + 2;
  }
  token.text = std::move(text);
  token.kind = htWord;
  if (tagMode) {
    SkipSpaces();
    if (At(cursor_) == '=') token.kind = htAttributeName;
  }
}

}  // namespace kuv
