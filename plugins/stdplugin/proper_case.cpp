/*
 * Lowers the text, then walks it backwards, because whether a short word is capitalised depends on
 * the word after it.
 */
#include "plugins/stdplugin/proper_case.h"

#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

char UpperAsciiLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string ProperCase(std::string_view name) {
  std::string text = AnsiLowerCase(name);
  if (text.size() == 1) return AnsiUpperCase(text);
  if (text.size() == 2) {
    text[0] = UpperAsciiLetter(text[0]);
    return text;
  }
  // Walked from the end: last is the (0-based) position capitalised last.
  size_t last = std::string::npos;
  for (size_t p = text.size(); p-- > 0;) {
    const bool startsWord = p == 0 || text[p - 1] == ' ';
    // In "rua da paz" position 7 is raised first; "da" at 4 stays small since 7 > 4 + 3 fails.
    if (startsWord && (p == 0 || last == std::string::npos || last > p + 3)) {
      text[p] = UpperAsciiLetter(text[p]);
      last = p;
    }
  }
  return text;
}

}  // namespace kuv
