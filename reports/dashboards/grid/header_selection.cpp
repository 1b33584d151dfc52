/*
 * Keeps the selection as a plain list of section numbers and derives the state of outer headers
 * from it.
 */
#include "reports/dashboards/grid/header_selection.h"

#include <algorithm>

namespace kuv {

bool IsSectionSelected(const std::vector<int32_t>& selection, int32_t section, int32_t levelCount, int32_t span,
                       int32_t level) {
  const bool outer = levelCount > 1 && level < levelCount - 1;
  // Half-open: section 0 with span 4 covers 0 to 3, and a negative span covers nothing.
  const int32_t end = section + std::max(span, 0);
  return std::any_of(selection.begin(), selection.end(),
                     [&](int32_t e) { return outer ? section <= e && e < end : e == section; });
}

void ToggleSelection(std::vector<int32_t>& selection, int32_t section, bool clearFirst) {
  // After clearing, nothing can be found below, so the section always ends up selected.
  if (clearFirst) selection.clear();
  auto found = std::find(selection.begin(), selection.end(), section);
  if (found != selection.end()) selection.erase(found);
  else selection.push_back(section);
}

}  // namespace kuv
