/*
 * Finds the marked fields in a text, either all of them in order to list or replace them, or the
 * one around a caret position. Both functions work on bytes and treat a marker without its partner
 * as plain text.
 */
#include "reports/items/textflow/text_fields.h"

#include <algorithm>

namespace kuv::Reports {

void ReplaceTextFields(int mode, const std::string& text, std::string& result, std::vector<std::string>& list) {
  if (mode == 0) list.clear();
  std::string_view rest = text;
  // Only one character goes: "abc\r\n" keeps its "\r".
  if (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
  // rest still views text, so result must be a different string.
  result.clear();
  size_t field = 0;
  for (size_t at = 0; at < rest.size();) {
    const size_t open = rest.find(kFieldOpen, at);
    // The search for the close ignores further opening markers, which become part of the name.
    const size_t close = open == std::string_view::npos ? open : rest.find(kFieldClose, open + 1);
    if (close == std::string_view::npos) {
      result.append(rest.substr(at));
      break;
    }
    result.append(rest.substr(at, open - at));
    const std::string name(rest.substr(open + 1, close - open - 1));
    if (mode == 0) list.push_back(name);
    else if (mode == 1 && field < list.size()) result += list[field];
    ++field;
    at = close + 1;
  }
}

std::optional<std::string> FieldAt(const std::string& text, int32_t position) {
  const size_t caret = size_t(std::clamp<int32_t>(position, 0, int32_t(text.size())));
  // The caret stands between characters: just after the opening marker or just before the closing
  // one still counts as inside.
  size_t open = caret;
  while (open > 0 && text[open - 1] != kFieldOpen && text[open - 1] != kFieldClose) --open;
  if (open == 0 || text[open - 1] != kFieldOpen) return std::nullopt;
  const size_t close = text.find_first_of(std::string{kFieldOpen, kFieldClose}, caret);
  if (close == std::string::npos || text[close] != kFieldClose) return std::nullopt;
  return text.substr(open, close - open);
}

}  // namespace kuv::Reports
