/*
 * Scans the text once from left to right, holding where the latest open expression starts, and
 * replaces the results of an earlier parse.
 */
#include "reports/rendering/template/html_template_parser.h"

#include <algorithm>

namespace kuv::Reports {

void THTMLTemplateParser::Parse(const std::string& text) {
  text_ = text;
  macros_.clear();
  constexpr size_t kNone = std::string::npos;
  size_t start = kNone;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '$') {
      start = i + 2;
      ++i;
    } else if (text[i] == '}' && start != kNone) {
      // start is 0-based and already past "{$", hence the added 1: in "{$a}" it is 2 and Start
      // becomes 3.
      TMacro macro{"{$" + text.substr(start, i - start) + "}", text.substr(start, i - start),
                   static_cast<int32_t>(start + 1)};
      start = kNone;
      const bool known = std::any_of(macros_.begin(), macros_.end(),
                                     [&](const TMacro& m) { return m.Text == macro.Text; });
      if (!known) macros_.push_back(std::move(macro));
    }
  }
}

}  // namespace kuv::Reports
