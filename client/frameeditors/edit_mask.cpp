/*
 * Lays a value's characters into the places of an edit mask in one pass from left to right. Case
 * switches hold until the next one, and value characters are not checked against the kind of place
 * they fill.
 */
#include "client/frameeditors/edit_mask.h"

#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

enum class TMaskCase { mcAsTyped, mcUpper, mcLower };

bool IsMaskPlace(char c) {
  switch (c) {
    case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': case '0': case '9': case '#': return true;
    default: return false;
  }
}

std::string CasedMaskChar(char c, TMaskCase casing) {
  std::string s(1, c);
  if (casing == TMaskCase::mcUpper) return AnsiUpperCase(s);
  if (casing == TMaskCase::mcLower) return AnsiLowerCase(s);
  return s;
}

}  // namespace

std::string FormatMaskText(const std::string& editMask, const std::string& value) {
  const size_t end = editMask.find(';');
  const std::string mask = editMask.substr(0, end);
  char blank = '_';
  if (end != std::string::npos) {
    const size_t second = editMask.find(';', end + 1);
    // In "(99) 9999;0;*" the separators are at 9 and 11, so the blank is the "*" at 12. The part
    // between them is not used here.
    if (second != std::string::npos && second + 1 < editMask.size()) blank = editMask[second + 1];
  }
  std::string text;
  size_t next = 0;
  TMaskCase casing = TMaskCase::mcAsTyped;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '\\' && i + 1 < mask.size()) {
      // Escapes are tested first, so an escaped place or switch character stays a literal.
      text += mask[++i];
    } else if (c == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
      casing = TMaskCase::mcAsTyped;
      ++i;
    } else if (c == '>' || c == '<') {
      casing = c == '>' ? TMaskCase::mcUpper : TMaskCase::mcLower;
    } else if (c == '!') {
      continue;
    } else if (IsMaskPlace(c)) {
      // Only places use up the value, so characters left over when the mask ends are dropped.
      text += next < value.size() ? CasedMaskChar(value[next++], casing) : std::string(1, blank);
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace kuv
