#pragma once
// One token of HTML-subset text, as the tokenizer reads it.
#include <cstdint>
#include <string>

namespace kuv {

enum THtmlTokenKind : uint8_t {
  htNone = 0,
  htTagStart = 1,      // "<name": text is the name
  htTagEnd = 2,        // ">": the text is left as it was
  htClosingTag = 3,    // "</name>" (text the name) or "/>" (text empty)
  htAttributeName = 4,
  htAttributeValue = 5,
  htWord = 6,          // a word or one space
};

struct THtmlToken {
  int32_t start = 0;   // 1-based position of the first character in the source
  int32_t length = 0;  // source characters spanned
  uint8_t kind = htNone;
  std::string text;    // entities replaced in words and attribute names
  bool carried = false;  // resumed in a later layout call
};

}  // namespace kuv
