/*
 * Splits a text into addresses in one pass, skipping separators between items and dropping empty
 * ones.
 */
#include "platform/mail/email_list.h"

namespace kuv {

namespace {
// The cast keeps bytes from 128 up, as in UTF-8 letters, from comparing as negative and splitting
// an item.
bool IsListSeparator(char c) { return c == ',' || c == ';' || static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::vector<std::string> SplitEmailList(std::string_view text) {
  std::vector<std::string> items;
  size_t i = 0;
  while (i < text.size()) {
    if (IsListSeparator(text[i])) {
      ++i;
      continue;
    }
    std::string item;
    // A quote counts only at an item's start; an unclosed one runs to the end of the text.
    if (text[i] == '"') {
      for (++i; i < text.size(); ++i) {
        if (text[i] != '"') {
          item += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          item += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < text.size() && !IsListSeparator(text[i])) item += text[i++];
    }
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

}  // namespace kuv
