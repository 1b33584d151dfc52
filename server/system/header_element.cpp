/*
 * Scans the start of a file character by character for the first tag named in the caller's list
 * and appends that tag's attributes to the caller's vector. Each pass of the outer loop handles
 * one tag; result and found carry over to the next, whose completed name ends the scan. The vector
 * is not cleared first, so entries already in it stay in front.
 */
#include "server/system/header_element.h"

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv {
namespace {

bool EndsTagName(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

std::string_view TrimmedText(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

int IndexOfName(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (AnsiSameText(names[i], name)) return static_cast<int>(i);
  return -1;
}

[[noreturn]] void MissingTagName() { throw Exception("Missing tag name"); }

}  // namespace

int ParseHeaderElement(std::string_view buffer, const std::vector<std::string>& elementNames,
                       std::vector<std::string>& attributes) {
  buffer = buffer.substr(0, std::min(buffer.size(), kHeaderBytes));
  int result = -1;
  bool found = false;
  size_t at = buffer.find('<');
  while (at != std::string_view::npos) {
    const size_t tagStart = at;
    bool named = false, quoted = false;
    size_t valueStart = 0;
    std::string attribute;
    size_t next = std::string_view::npos;  // where the scan for the next tag resumes
    for (size_t i = tagStart + 1; i < buffer.size() && next == std::string_view::npos; ++i) {
      const char c = buffer[i];
      if (c == '"') {
        if (!named) MissingTagName();
        quoted = !quoted;
        if (quoted) {
          valueStart = i;
          continue;
        }
        // In <cube name="Vendas"> the quotes stand at 11 and 18, so the value is the 6 characters
        // from 12. The text after the closing quote then starts the next attribute name.
        std::string_view value = TrimmedText(buffer.substr(valueStart + 1, i - valueStart - 1));
        if (found) attributes.push_back(attribute + "=" + std::string(value));
        valueStart = i + 1;
      } else if (quoted) {
        continue;  // any other character is part of the value
      } else if (EndsTagName(c)) {
        if (!named) {
          if (found) return result;  // the found element's attributes are complete
          // A closing tag such as </cube> ends its name at the "/", so an empty name is looked up
          // here.
          result = IndexOfName(elementNames, buffer.substr(tagStart + 1, i - tagStart - 1));
          found = result >= 0;
          named = true;
          valueStart = i + 1;
        }
        if (c == '>') next = i + 1;
      } else if (c == '=') {
        if (!named) MissingTagName();
        attribute = TrimmedText(buffer.substr(valueStart, i - valueStart));
        valueStart = i + 1;
      }
    }
    // A name cut off by the end of the buffer was never looked up, so it cannot match.
    if (next == std::string_view::npos) break;  // the buffer ended inside the tag
    at = buffer.find('<', next);
  }
  return result;
}

}  // namespace kuv
