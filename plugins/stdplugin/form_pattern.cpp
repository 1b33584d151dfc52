/*
 * Compares a form key with a pattern part by part, unit with unit and class with class.
 */
#include "plugins/stdplugin/form_pattern.h"

#include <utility>

#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

std::pair<std::string_view, std::string_view> SplitFormKey(std::string_view key) {
  const size_t dot = key.find('.');
  if (dot == std::string_view::npos) return {std::string_view(), key};
  return {key.substr(0, dot), key.substr(dot + 1)};
}

bool PartMatches(std::string_view pattern, std::string_view part) { return pattern == "*" || AnsiSameText(pattern, part); }

}  // namespace

bool MatchFormPattern(std::string_view pattern, std::string_view formKey) {
  // A lone "*" splits into an empty unit and the class "*", so it matches "tdataedit" but not
  // "standard.tdataedit"; "*.*" matches both.
  const auto [patternUnit, patternClass] = SplitFormKey(pattern);
  const auto [keyUnit, keyClass] = SplitFormKey(formKey);
  return PartMatches(patternUnit, keyUnit) && PartMatches(patternClass, keyClass);
}

}  // namespace kuv
