/*
 * Splits a text at its "${" and "}" marks with one walker that hands plain runs and names to two
 * callbacks. Parsing keeps the names, while expansion keeps the plain runs and fills in values by
 * position, so the values must follow the order of the parsed names, repeats included.
 */
#include "reports/dashboards/items/action_placeholders.h"

#include <functional>

#include "platform/core/exception.h"

namespace kuv::Reports {

namespace {

// Calls text for each run outside placeholders and name for each
// placeholder's name, in order.
void WalkPlaceholders(std::string_view text, const std::function<void(std::string_view)>& plain,
                      const std::function<void(std::string_view)>& name) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find("${", at);
    if (open == std::string_view::npos) break;
    const size_t close = text.find('}', open + 2);
    // Names found before the broken placeholder have already been appended to the caller's vector.
    if (close == std::string_view::npos) throw Exception("Unterminated ${Attribute} expression");
    plain(text.substr(at, open - at));
    name(text.substr(open + 2, close - open - 2));
    at = close + 1;
  }
  plain(text.substr(std::min(at, text.size())));
}

}  // namespace

void ParseAttributes(std::string_view text, std::vector<std::string>& names) {
  WalkPlaceholders(text, [](std::string_view) {}, [&](std::string_view name) { names.emplace_back(name); });
}

std::string ExpandAttributes(std::string_view text, const std::vector<std::string>& values) {
  std::string out;
  size_t next = 0;
  WalkPlaceholders(
      text, [&](std::string_view plain) { out += plain; },
      [&](std::string_view) {
        // A placeholder past the last value expands to nothing.
        if (next < values.size()) out += values[next];
        ++next;
      });
  return out;
}

}  // namespace kuv::Reports
