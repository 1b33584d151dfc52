/*
 * Replaces the page macros one after another in a working copy of the text; a text without a brace
 * is returned after a single search.
 */
#include "reports/rendering/pages/page_macros.h"

#include "platform/values/date_time.h"

namespace kuv {

namespace {

void ReplaceAll(std::string& text, const std::string& macro, const std::string& value) {
  // The search goes on behind the inserted value, so a value that contained its own macro could
  // not keep the loop running.
  for (size_t at = text.find(macro); at != std::string::npos; at = text.find(macro, at + value.size()))
    text.replace(at, macro.size(), value);
}

}  // namespace

std::string ExpandPageMacros(const std::string& text, const TGmDrawInfo& info) {
  if (text.find('{') == std::string::npos) return text;
  std::string out = text;
  if (out.find("{DATE}") != std::string::npos) ReplaceAll(out, "{DATE}", FormatDateTime("dd/mm/yyyy", Now()));
  if (out.find("{TIME}") != std::string::npos) ReplaceAll(out, "{TIME}", FormatDateTime("hh/mm", Now()));
  ReplaceAll(out, "{PAGE}", std::to_string(info.Page));
  ReplaceAll(out, "{NUMPAGES}", std::to_string(info.NumPages));
  return out;
}

}  // namespace kuv
