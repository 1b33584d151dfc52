/*
 * Splits module addresses and location texts into strings, and joins a location back into text.
 * Both readers take any input without failing: text that fits no pattern leaves parts empty or
 * whole.
 */
#include "client/ui/module_address.h"

namespace kuv {

TModuleAddress ParseModuleAddress(std::string_view address) {
  TModuleAddress result;
  size_t amp = address.find('&');
  // Without "&", amp is npos and the whole address is taken.
  std::string_view before = address.substr(0, amp);
  if (amp != std::string_view::npos) result.Params = address.substr(amp);
  size_t comma = before.find(',');
  if (comma != std::string_view::npos && before.substr(0, comma).find('.') == std::string_view::npos) {
    result.Target = before.substr(0, comma);
    result.Document = before.substr(comma + 1);
    return result;
  }
  if (!address.empty() && address.front() == '_') result.Target = address;
  result.Document = before;
  return result;
}

std::string FormatLocation(const TLocation& location) {
  return "[{" + location.Key + "}{" + location.Name + "}{" + location.Address + "}]";
}

int ParseLocation(std::string_view text, TLocation& location) {
  std::string* parts[] = {&location.Key, &location.Name, &location.Address};
  for (std::string* part : parts) part->clear();
  int count = 0;
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i < text.size() && count < 3; ++i) {
    if (text[i] == '{') {
      if (depth++ == 0) start = i + 1;
    } else if (text[i] == '}' && depth > 0) {
      // Only the outermost pair ends a part, so "{a{b}c}" gives "a{b}c". A "}" at depth 0 is
      // skipped, which keeps depth from going negative.
      if (--depth == 0) *parts[count++] = text.substr(start, i - start);
    }
  }
  return count;
}

}  // namespace kuv
