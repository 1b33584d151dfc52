/*
 * Copies lists of measure levels and tests names against the excluded ones.
 */
#include "dimmod/md_measure_levels.h"

#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

void TMDMeasureLevelList::Assign(const TMDMeasureLevelList& source) {
  // Clear would otherwise empty the source itself.
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) AddLevel() = source.Item(i);
}

bool TMDMeasureLevelList::HasExcluded(std::string_view name) const {
  // "Cliente.UF" is tested as "Cliente", a name without a dot as it stands.
  const std::string_view level = name.substr(0, name.find('.'));
  return FindIf([&](const TMDMeasureLevel& item) { return item.Exclude && SameTextAscii(item.LevelName, level); });
}

}  // namespace kuv::MDModel
