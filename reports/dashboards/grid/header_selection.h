#pragma once
// Which member headers are selected: a header over several sections (a
// member of an outer level) is selected when any section it covers is; a
// detail header only when its own section is.
#include <cstdint>
#include <vector>

namespace kuv {

// levelCount: the section's level count; span: the header's span in sections.
bool IsSectionSelected(const std::vector<int32_t>& selection, int32_t section, int32_t levelCount, int32_t span,
                       int32_t level);
// Empties the selection first when asked; removes the section when present, else adds it.
void ToggleSelection(std::vector<int32_t>& selection, int32_t section, bool clearFirst);

}  // namespace kuv
