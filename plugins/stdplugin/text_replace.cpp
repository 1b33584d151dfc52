/*
 * Replaces text by searching an optionally upper-cased copy while copying from the original.
 */
#include "plugins/stdplugin/text_replace.h"

#include "platform/text/ansi_case.h"

namespace kuv {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase) {
  // An empty needle would match without advancing pos, and the loop would never end.
  if (from.empty()) return std::string(text);
  // Windows-1252 upper-casing keeps one byte per character, so positions found here also fit text.
  const std::string haystack = ignoreCase ? AnsiUpperCase(text) : std::string(text);
  const std::string needle = ignoreCase ? AnsiUpperCase(from) : std::string(from);
  std::string out;
  size_t pos = 0;
  for (size_t hit; (hit = haystack.find(needle, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace kuv
