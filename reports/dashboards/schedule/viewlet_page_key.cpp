/*
 * Splits a stored page key into group, user and context, and joins these into the path its page is
 * read from.
 */
#include "reports/dashboards/schedule/viewlet_page_key.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/core/exception.h"

namespace kuv::Reports {

namespace {

constexpr std::string_view kReferencePrefix = "REF:";
constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // For " REF:A|c|1 " the first kept index is 1 and the last 9, so 9 characters remain.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<std::string> NonEmptyParts(std::string_view text) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= text.size();) {
    // Without a further bar the end of the text closes the part, and start then passes the size
    // and ends the loop. "|a|b|" gives "a" and "b".
    const size_t bar = std::min(text.find('|', start), text.size());
    if (bar > start) parts.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return parts;
}

const std::string& Part(const std::vector<std::string>& parts, size_t index) {
  if (index >= parts.size()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return parts[index];
}

}  // namespace

TViewletPageKey ReadViewletPageKey(const std::string& key) {
  const std::string_view text = Trimmed(key);
  if (!text.starts_with(kReferencePrefix)) return {};
  const std::vector<std::string> parts = NonEmptyParts(text.substr(kReferencePrefix.size()));
  // The braces evaluate left to right, so "REF:A" reports index 1, the first one missing. A fourth
  // part is ignored.
  return {Part(parts, 0), Part(parts, 1), Part(parts, 2)};
}

std::string ViewletPreferencePath(const TViewletPageKey& key) {
  return "quillomar\\winreg\\2\\" + key.Group + "\\" + key.User + "\\" + key.Context + "\\";
}

}  // namespace kuv::Reports
