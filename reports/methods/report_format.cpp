#include "reports/methods/report_format.h"

#include <algorithm>

#include "platform/text/ansi_case.h"

namespace kuv::Reports {
namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The quoted item starting at text[at] (the quote), with doubled quotes
// made single; at ends past the closing quote or at the end.
std::string QuotedFormat(const std::string& text, size_t& at) {
  const char quote = text[at++];
  std::string item;
  while (at < text.size()) {
    if (text[at] == quote) {
      if (at + 1 < text.size() && text[at + 1] == quote) {
        item += quote;
        at += 2;
        continue;
      }
      ++at;
      break;
    }
    item += text[at++];
  }
  return item;
}

}  // namespace

std::vector<std::string> ReportFormatItems(const std::string& formats) {
  const std::string text = AnsiUpperCase(formats);
  std::vector<std::string> items;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::string item;
    if (at < text.size() && IsQuote(text[at])) item = QuotedFormat(text, at);
    while (at < text.size() && text[at] != ',') item += text[at++];
    if (!item.empty()) items.push_back(std::move(item));
    ++at;  // past the comma
  }
  return items;
}

bool ReportFormatMatches(const std::string& formats, const std::string& name) {
  const std::vector<std::string> items = ReportFormatItems(formats);
  return std::find(items.begin(), items.end(), AnsiUpperCase(name)) != items.end();
}

}  // namespace kuv::Reports
